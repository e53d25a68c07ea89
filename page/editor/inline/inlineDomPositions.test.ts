import { describe, expect, it } from 'vitest';
import { faceView, pointAtShown, renderInline, shownOffsetAt } from './inlineDom';
import { parseInline } from './parseInline';
import { inlineView, shownAtSource, shownUnits, sourceAtShown } from './inlineView';
import { screenText } from '../testing/screenUnits';

function built(source: string): HTMLElement {
  const el = document.createElement('p');
  el.append(renderInline(source));
  return el;
}

// Offsets read off the built element's nodes, both ways.
function mapFor(source: string) {
  const el = built(source);
  const view = inlineView(parseInline(source));
  return {
    toSource(rendered: number) {
      const [node, offset] = pointAtShown(el, rendered);
      return sourceAtShown(view, shownOffsetAt(el, node, offset));
    },
    toRendered(offset: number) {
      const [node, at] = pointAtShown(el, shownAtSource(view, offset));
      return shownOffsetAt(el, node, at);
    },
  };
}

describe('rendered offset to source offset', () => {
  it.each<[string, string, number, number]>([
    ['start', 'a **b** c', 0, 0],
    ['before a bold word', 'a **b** c', 2, 2],
    ['inside bold, before its closing marker', 'a **b** c', 3, 5],
    ['end of the text is the end of the source', 'a **b** c', 5, 9],
    ['after link text, before its destination', '[l](u) x', 1, 2],
    ['link destination is never matched', '[u](u) u', 2, 7],
    ['before an image', 'a ![i](x.png) b', 2, 2],
    ['after an image', 'a ![i](x.png) b', 3, 13],
    ['after an image at the end', 'a ![i](x.png)', 3, 13],
    ['after an HTML image', '<img src="x.png" width="40"> t', 1, 28],
    ['balanced parentheses in a destination', '[a](b(1).png) c', 2, 14],
    ['escaped destination', '[x\\]](u\\)) y', 3, 11],
    ['an entity stands for its character', '&amp; x', 1, 5],
    ['a backslash escape', '\\*a', 1, 2],
    ['code span shows markers literally', '`**` z', 1, 2],
    ['footnote mark', 'word[^1] x', 5, 8],
    ['autolink text is the source text', 'see www.x.org now', 8, 8],
  ])('%s', (_name, source, rendered, expected) => {
    expect(mapFor(source).toSource(rendered)).toBe(expected);
  });
});

describe('source offset to rendered offset', () => {
  it.each<[string, string, number, number]>([
    ['end', 'a **b** c', 9, 5],
    ['between a marker and its word', 'a **b** c', 4, 2],
    ['after a bold word', 'a **b** c', 7, 3],
    ['inside an image source', 'a ![i](x.png) b', 8, 2],
    ['after an image', 'a ![i](x.png) b', 13, 3],
    ['inside a link destination', '[l](u) x', 4, 1],
  ])('%s', (_name, source, offset, expected) => {
    expect(mapFor(source).toRendered(offset)).toBe(expected);
  });

  it('every rendered offset comes back from its own source offset', () => {
    for (const source of ['a **b** [l](u) ![i](x.png)', '*i* `c` ~~d~~ &lt; e[^2]', '<img src="a.png"> [x\\]](u\\)) t']) {
      const map = mapFor(source);
      const n = screenText(built(source)).length;
      for (let k = 0; k <= n; k++) expect(map.toRendered(map.toSource(k)), `${source} at ${k}`).toBe(k);
    }
  });
});

describe('the view shows what the built element shows', () => {
  it.each([
    'a **b** *i* `c` ~~d~~ ~e~ __s__ _t_',
    '[x\\]](u\\)) [**b**](u) www.x.org <http://a.b> <b>c</b>',
    '![al](x.png "t") <img src="a.png" alt="q"> [![i](p.png)](u)',
    '&amp; &copy; &#65; &nope; \\* \\\\* `\\*` \\&gt;',
    'word[^1] x [^a b] &#91;^2] &lsqb;^4] `[^3]` &#92;*',
    'a  \nb<br>c',
    '<span>a</span> <b>b <i>c</b> d</i> <script>e</script> <!-- f --> g<br>h',
  ])('%s', (source) => {
    const el = built(source);
    expect(shownUnits(parseInline(source)).text).toBe(screenText(el));
    expect(faceView(el, source)).not.toBeNull();
  });
});

describe('a face the browser changed', () => {
  it.each<[string, string, (el: HTMLElement) => void]>([
    ['typed into', 'a **b** c', (el) => (el.querySelector('strong')!.firstChild as Text).appendData('x')],
    ['a node of its own', 'a **b** c', (el) => el.append(document.createTextNode('x'))],
    ['a node taken out', 'a **b** c', (el) => el.querySelector('strong')!.remove()],
    ['another source', 'a **b** c', () => undefined],
  ])('is not taken for the built one: %s', (name, source, change) => {
    const el = built(source);
    change(el);
    expect(faceView(el, name === 'another source' ? 'a **b** d' : source)).toBeNull();
  });

  it('keeps the offsets of the nodes it did not touch', () => {
    const el = built('a **b** c');
    el.querySelector('strong')!.replaceChildren(document.createTextNode('bx'));
    const last = el.lastChild as Text;
    expect(sourceAtShown(inlineView(parseInline('a **b** c')), shownOffsetAt(el, last, 1))).toBe(8);
  });
});
