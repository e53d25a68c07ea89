import { describe, expect, it } from 'vitest';
import { imageIndexOf, linkIndexOf } from './inlineIndex';
import { imageMarkupAt, replaceLink, unlinkAt } from './inlineEdits';
import { renderInline } from './inlineDom';

function rendered(source: string): HTMLElement {
  const el = document.createElement('p');
  el.append(renderInline(source));
  return el;
}

describe('index of a rendered link', () => {
  it.each<[string, string, (number | null)[]]>([
    ['markdown links around an autolink', '[a](x) www.y.org [b](y)', [0, null, 1]],
    ['an HTML anchor has none', '<a href="h">h</a> [c](d)', [null, 0]],
    ['forms replaceLink writes', '[x\\]](u\\)) [y](v)', [0, 1]],
    ['balanced parentheses', '[p](a(1)) [q](r)', [0, 1]],
    ['an index typed into raw HTML is dropped', '<a data-link-idx="5" href="x">s</a>', [null]],
    ['a link after a bracketed angle destination', '[a](<b c>) [d](e)', [0, 1]],
  ])('%s', (_name, source, expected) => {
    expect([...rendered(source).querySelectorAll('a')].map((a) => linkIndexOf(a))).toEqual(expected);
  });

  it('the element inside a link answers its link', () => {
    const el = rendered('x [**b**](u)');
    expect(linkIndexOf(el.querySelector('strong')!)).toBe(0);
  });

  it('an edit through the index changes the link that was rendered', () => {
    const source = 'see www.a.org and [b](u)';
    const a = [...rendered(source).querySelectorAll('a')][1];
    expect(unlinkAt(source, linkIndexOf(a)!)).toBe('see www.a.org and b');
    expect(replaceLink(source, linkIndexOf(a)!, 'c', 'v')).toBe('see www.a.org and [c](v)');
  });
});

describe('index of a rendered image', () => {
  it.each<[string, string, (number | null)[], string[]]>([
    ['markdown images with a parenthesis in the source', '![i](a(1).png) ![j](b.png)', [0, 1], ['![i](a(1).png)', '![j](b.png)']],
    [
      'the HTML form of a resized image',
      '<img src="a.png" alt="q" width="99"> ![b](c)',
      [0, 1],
      ['<img src="a.png" alt="q" width="99">', '![b](c)'],
    ],
    ['an image shown as code is no image to the edits', '`![c](d)` ![e](f)', [0], ['![e](f)']],
    ['a quoted ">" inside the tag', '<img alt="a>b" src="s.png"> ![t](u)', [0, 1], ['<img alt="a>b" src="s.png">', '![t](u)']],
  ])('%s', (_name, source, expected, markup) => {
    const imgs = [...rendered(source).querySelectorAll('img')];
    const indices = imgs.map((img) => imageIndexOf(img));
    expect(indices).toEqual(expected);
    expect(indices.map((i) => imageMarkupAt(source, i!))).toEqual(markup);
  });
});
