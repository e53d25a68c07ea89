import { describe, expect, it } from 'vitest';
import { isDefDesc, isFootnoteDef, isImageOnly, stripDefMarker } from './inlineText';
import { renderInline } from './inlineDom';

function dom(text: string, resolve?: (src: string) => string): HTMLElement {
  const el = document.createElement('div');
  el.append(renderInline(text, resolve));
  return el;
}

describe('renderInline', () => {
  it.each<[string, string, string]>([
    ['strong and code', 'a **b** `c`', 'a <strong>b</strong> <code>c</code>'],
    ['newline stays a newline', 'a\nb', 'a\nb'],
    ['heading marker is text', '# title', '# title'],
    ['bullet marker is text', '* item', '* item'],
    ['strike-through', '~~x~~', '<del>x</del>'],
    ['footnote mark', 'word[^1]', 'word<sup class="md-footnote" data-fn="1">1</sup>'],
    ['backslash in a code span', '`\\*`', '<code>*</code>'],
    ['writer escape is hidden', '\\# x', '# x'],
    ['empty text', '', ''],
  ])('%s', (_name, text, html) => {
    expect(dom(text).innerHTML).toBe(html);
  });

  it('renders links, autolinks and images', () => {
    const el = dom('[a](https://x.org "T") www.y.org ![i](p.png)');
    const links = el.querySelectorAll('a');
    expect(links[0].getAttribute('href')).toBe('https://x.org');
    expect(links[0].getAttribute('title')).toBe('T');
    expect(links[1].getAttribute('href')).toBe('http://www.y.org');
    expect(el.querySelector('img')!.getAttribute('src')).toBe('p.png');
  });

  it('resolves image sources only through the resolver', () => {
    const resolve = (src: string) => `asset://localhost/docs/${src}`;
    expect(dom('![i](attachments/a.png)', resolve).querySelector('img')!.getAttribute('src')).toBe(
      'asset://localhost/docs/attachments/a.png',
    );
    expect(dom('<IMG SRC=\'b.png\' width="40">', resolve).querySelector('img')!.getAttribute('src')).toBe(
      'asset://localhost/docs/b.png',
    );
    expect(dom('![i](attachments/a.png)').querySelector('img')!.getAttribute('src')).toBe('attachments/a.png');
  });

  it('hands the resolver the source without HTML escapes', () => {
    const seen: string[] = [];
    const el = dom('![i](a&b.png) <img src="c&amp;d.png">', (src) => (seen.push(src), src));
    expect(seen).toEqual(['a&b.png', 'c&d.png']);
    expect([...el.querySelectorAll('img')].map((i) => i.getAttribute('src'))).toEqual(['a&b.png', 'c&d.png']);
  });

  it('keeps the image-width form and drops a resolver answer that would break out', () => {
    const el = dom('<img src="a.png" alt="c" width="241">', () => 'x" onerror="alert(1)');
    const img = el.querySelector('img')!;
    expect(img.getAttribute('width')).toBe('241');
    expect(img.getAttribute('alt')).toBe('c');
    expect(img.getAttribute('onerror')).toBeNull();
  });

  // Each payload must come out without script, event attributes or foreign documents.
  it.each([
    '<img src=x onerror=alert(1)>',
    '<img src="a.png" onload="alert(1)">',
    '[x](javascript:alert(1))',
    '<a href="javascript:alert(1)">x</a>',
    '<a href="&#106;avascript:alert(1)">x</a>',
    '<a href="jav&#x09;ascript:alert(1)">x</a>',
    '<a href="  JaVaScRiPt:alert(1)">x</a>',
    '<a href="vbscript:msgbox(1)">x</a>',
    '<a href="data:text/html,<script>alert(1)</script>">x</a>',
    '<svg><script>alert(1)</script></svg>',
    '<svg onload=alert(1)>',
    '<math><mtext><table><mglyph><style><img src=x onerror=alert(1)>',
    '<svg></p><style><a id="</style><img src=1 onerror=alert(1)>">',
    '<iframe srcdoc="<script>alert(1)</script>"></iframe>',
    '<form><button formaction="javascript:alert(1)">x</button></form>',
    '<input formaction=javascript:alert(1) type=submit>',
    '<script>alert(1)</script>',
    '<style>body{display:none}</style>',
    '<object data="x.swf"></object><embed src="x">',
    '<details open ontoggle=alert(1)>',
    '<span style="position:fixed" onclick="alert(1)">x</span>',
    '<a href="x" target="_blank" onmouseover="alert(1)">x</a>',
  ])('neutralises %s', (payload) => {
    const el = dom(payload);
    for (const node of el.querySelectorAll('*')) {
      expect(['SCRIPT', 'STYLE', 'IFRAME', 'OBJECT', 'EMBED', 'FORM', 'BUTTON', 'INPUT', 'SVG', 'MATH', 'DETAILS']).not.toContain(
        node.tagName.toUpperCase(),
      );
      for (const attr of node.attributes) {
        expect(attr.name).not.toMatch(/^on|^style$|^formaction$|^srcdoc$|^target$/i);
        expect(attr.value).not.toMatch(/^\s*(javascript|vbscript|data:text)/i);
      }
    }
  });

  it.each<[string, string, string | null]>([
    ['data image', '![i](data:image/png;base64,AAAA)', 'data:image/png;base64,AAAA'],
    ['blob image', '<img src="blob:oradel://localhost/1">', 'blob:oradel://localhost/1'],
    ['asset image', '<img src="asset://localhost/%2Fa.png">', 'asset://localhost/%2Fa.png'],
  ])('keeps the %s', (_name, text, src) => {
    expect(dom(text).querySelector('img')!.getAttribute('src')).toBe(src);
  });

  it.each<[string, string, string | null]>([
    ['mailto link', '[m](mailto:a@b.c)', 'mailto:a@b.c'],
    ['relative link', '[r](notes/b.md)', 'notes/b.md'],
    ['data link', '<a href="data:image/png;base64,AA">d</a>', null],
    ['file link', '<a href="file:///etc/passwd">f</a>', null],
  ])('link: %s', (_name, text, href) => {
    expect(dom(text).querySelector('a')!.getAttribute('href')).toBe(href);
  });

  it('keeps only the footnote class', () => {
    const el = dom('<span class="modal">x</span> y[^n]');
    expect(el.querySelector('span')!.getAttribute('class')).toBeNull();
    expect(el.querySelector('sup')!.getAttribute('class')).toBe('md-footnote');
    expect(el.querySelector('sup')!.getAttribute('data-fn')).toBe('n');
  });
});

describe('text tests', () => {
  it.each<[string, boolean]>([
    ['  ![a](b.png)  ', true],
    ['<IMG SRC="x.png"/>', true],
    ['<img src="x.png">', true],
    ['![a](b.png) text', false],
    ['![a](b.png)![c](d.png)', false],
    ['<img>', false],
    ['', false],
  ])('isImageOnly(%j) = %s', (text, result) => expect(isImageOnly(text)).toBe(result));

  it.each<[string, boolean]>([
    ['[^1]: note', true],
    ['  [^a]:\tx', true],
    ['[^1]:note', false],
    ['[^]: x', false],
  ])('isFootnoteDef(%j) = %s', (text, result) => expect(isFootnoteDef(text)).toBe(result));

  it.each<[string, boolean]>([
    [': meaning', true],
    ['  :\tm', true],
    [':   ', false],
    [':x', false],
  ])('isDefDesc(%j) = %s', (text, result) => expect(isDefDesc(text)).toBe(result));

  it('stripDefMarker removes the blanks around the colon', () => {
    expect(stripDefMarker('  :  meaning ')).toBe('meaning ');
  });
});
