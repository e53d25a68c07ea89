import { describe, expect, it } from 'vitest';
import { imageMarkupAt, imageSrcAt, removeImageAt, replaceLink, setImageWidth, unlinkAt } from './inlineEdits';

describe('links', () => {
  const content = 'See [a](x) and ![i](p.png) [b](y)';
  it.each<[string, () => string, string]>([
    ['unlink index 1', () => unlinkAt(content, 1), 'See [a](x) and ![i](p.png) b'],
    ['unlink index 0', () => unlinkAt(content, 0), 'See a and ![i](p.png) [b](y)'],
    ['replace escapes ] and )', () => replaceLink(content, 1, 'B]', 'z)'), 'See [a](x) and ![i](p.png) [B\\]](z\\))'],
    ['index past the links', () => replaceLink(content, 2, 't', 'd'), content],
    ['negative index', () => unlinkAt(content, -1), content],
    ['empty link text', () => unlinkAt('[](u) x', 0), ' x'],
  ])('%s', (_name, run, out) => expect(run()).toBe(out));
});

describe('images', () => {
  const content = 'x ![cat](a.png) <IMG  src="b.png"> y';
  it.each<[string, () => string | null, string | null]>([
    ['markup of the markdown image', () => imageMarkupAt(content, 0), '![cat](a.png)'],
    ['markup of the html image', () => imageMarkupAt(content, 1), '<IMG  src="b.png">'],
    ['markup out of range', () => imageMarkupAt(content, 2), null],
    ['src of each', () => `${imageSrcAt(content, 0)} ${imageSrcAt(content, 1)}`, 'a.png b.png'],
    ['unquoted src is empty', () => imageSrcAt('<img src=b.png>', 0), ''],
    ['src after another attribute, single quotes', () => imageSrcAt("<img xsrc='n' src='c.png'>", 0), 'c.png'],
    ['remove keeps the blanks around', () => removeImageAt(content, 0), 'x  <IMG  src="b.png"> y'],
    [
      'width rounds halves up',
      () => setImageWidth(content, 0, 240.5),
      'x <img src="a.png" alt="cat" width="241"> <IMG  src="b.png"> y',
    ],
    ['width at least 20, no empty alt', () => setImageWidth(content, 1, 10), 'x ![cat](a.png) <img src="b.png" width="20"> y'],
    [
      'drops other attributes',
      () => setImageWidth('<img class="c" src="a.png" alt="q" width="5">', 0, 99),
      '<img src="a.png" alt="q" width="99">',
    ],
    [
      'quotes in alt and src are escaped',
      () => setImageWidth('![say "hi"](a"b.png)', 0, 50),
      '<img src="a&quot;b.png" alt="say &quot;hi&quot;" width="50">',
    ],
    ['width out of range', () => setImageWidth(content, 5, 50), content],
    ['images ordered by position across forms', () => imageSrcAt('<img src="1.png"> ![](2.png)', 1), '2.png'],
  ])('%s', (_name, run, out) => expect(run()).toBe(out));

  it('a resized image still reports its source', () => {
    const resized = setImageWidth("![a](it's.png)", 0, 100);
    expect(imageSrcAt(resized, 0)).toBe('it&#39;s.png');
  });
});

describe('the scanner knows the forms the edits write', () => {
  it.each<[string, () => string | null, string | null]>([
    [
      'a link written by replaceLink is found again',
      () => unlinkAt(replaceLink('[a](x) [b](y)', 0, 'A]', 'z)'), 1),
      '[A\\]](z\\)) b',
    ],
    ['replacing twice keeps one link', () => replaceLink(replaceLink('[a](x)', 0, 'p]', 'q)'), 0, 'r', 's'), '[r](s)'],
    ['balanced parentheses stay in the destination', () => unlinkAt('[a](b(1).png) t', 0), 'a t'],
    ['an image source with parentheses is removed whole', () => removeImageAt('x ![i](a(1).png) y', 0), 'x  y'],
    [
      'resizing an image with parentheses keeps its source',
      () => setImageWidth('![i](a(1).png)', 0, 50),
      '<img src="a(1).png" alt="i" width="50">',
    ],
    [
      'a resized image is found again and resized again',
      () => setImageWidth(setImageWidth('![i](p.png) ![j](q.png)', 1, 50), 1, 60),
      '![i](p.png) <img src="q.png" alt="j" width="60">',
    ],
    ['an escaped bracket starts no link', () => unlinkAt('\\[a](b) [c](d)', 0), '\\[a](b) c'],
    ['a quoted title holding a parenthesis', () => unlinkAt('[a](u "t)") z', 0), 'a z'],
    ['nested brackets in link text', () => unlinkAt('[a [b] c](u)', 0), 'a [b] c'],
  ])('%s', (_name, run, out) => expect(run()).toBe(out));
});
