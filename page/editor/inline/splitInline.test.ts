import { describe, expect, it } from 'vitest';
import { renderInline } from './inlineDom';
import { splitInline } from './splitInline';

const UNSEEN_ON_SPACE = /^(strong|em|del|a\[.*\])$/;

// Each shown character with the elements it is shown in, as "c:strong>em"; a split's edge space may leave emphasis and links.
function shown(source: string): string[] {
  const el = document.createElement('div');
  el.append(renderInline(source));
  const out: string[] = [];
  const walk = (node: Node, tags: string) => {
    if (node.nodeType === Node.TEXT_NODE)
      for (const c of node.textContent ?? '') {
        const seen = /\s/.test(c)
          ? tags
              .split('>')
              .filter((t) => !UNSEEN_ON_SPACE.test(t))
              .join('>')
          : tags;
        out.push(`${c}:${seen}`);
      }
    else if (node instanceof Element) {
      if (node.tagName === 'IMG') out.push(`img:${node.getAttribute('src')}`);
      const tag = node.tagName === 'A' ? `a[${node.getAttribute('href')}]` : node.tagName.toLowerCase();
      node.childNodes.forEach((child) => walk(child, tags ? `${tags}>${tag}` : tag));
    }
  };
  el.childNodes.forEach((child) => walk(child, ''));
  return out;
}

// [source with ‸ at the split, first part, second part]
const CASES: [string, string, string][] = [
  ['hello **wo‸rld** end', 'hello **wo**', '**rld** end'],
  ['a *it‸al* b', 'a *it*', '*al* b'],
  ['a _it‸al_ b', 'a _it_', '_al_ b'],
  ['x ~~str‸ike~~ y', 'x ~~str~~', '~~ike~~ y'],
  ['a `co‸de` b', 'a `co`', '`de` b'],
  ['see [the ‸link](https://a.example) now', 'see [the](https://a.example) ', '[link](https://a.example) now'],
  ['x <b>bo‸ld</b> y', 'x <b>bo</b>', '<b>ld</b> y'],
  ['x <a href="u">li‸nk</a> y', 'x <a href="u">li</a>', '<a href="u">nk</a> y'],
  ['**a *b‸c* d** e', '**a *b***', '***c* d** e'],
  ['**bold ‸text**', '**bold** ', '**text**'],
  ['**bold‸ text**', '**bold**', ' **text**'],
  ['hello **‸world**', 'hello ', '**world**'],
  ['hello **world‸**', 'hello **world**', ''],
  ['hello *‸*world**', 'hello ', '**world**'],
  ['see [a](ht‸tp://x) b', 'see [a](http://x)', ' b'],
  ['a ![c‸at](c.png) b', 'a ', '![cat](c.png) b'],
  ['a ![cat](c.p‸ng) b', 'a ![cat](c.png)', ' b'],
  ['a <img src="c.‸png"> b', 'a <img src="c.png">', ' b'],
  ['a \\‸*b', 'a ', '\\*b'],
  ['plain te‸xt', 'plain te', 'xt'],
  ['‸**a**', '', '**a**'],
];

describe('splitInline', () => {
  it.each(CASES)('%s', (marked, head, tail) => {
    const at = marked.indexOf('‸');
    const source = marked.replace('‸', '');
    expect(splitInline(source, at)).toEqual({ head, tail });
    // What the two parts show together is what the block showed, in the same markup.
    expect([...shown(head), ...shown(tail)]).toEqual(shown(source));
  });

  it("drops an autolink's brackets when the split falls in its address", () => {
    expect(splitInline('go <https://a.example/x> now', 17)).toEqual({ head: 'go https://a.exa', tail: 'mple/x now' });
  });
});
