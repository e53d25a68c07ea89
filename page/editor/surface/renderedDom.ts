// Reads a rendered block element as units (characters and images) and converts
// DOM points to unit offsets and back.
import { IMAGE_INDEX_ATTR, LINK_INDEX_ATTR } from '../inline/renderInline';
import { IMAGE_UNIT, type RenderedText } from '../inline/offsetMap';

type Piece = Text | HTMLImageElement | HTMLBRElement;

function pieces(root: Node): Piece[] {
  const out: Piece[] = [];
  const walk = (node: Node) => {
    for (let child = node.firstChild; child; child = child.nextSibling) {
      if (child.nodeType === Node.TEXT_NODE) out.push(child as Text);
      else if (child.nodeName === 'IMG' || child.nodeName === 'BR') out.push(child as Piece);
      else if (child.nodeType === Node.ELEMENT_NODE) walk(child);
    }
  };
  walk(root);
  return out;
}

function pieceLength(p: Piece): number {
  return p.nodeType === Node.TEXT_NODE ? (p as Text).length : 1;
}

function indexAttr(el: Element | null, attr: string): number | null {
  const v = el?.getAttribute(attr);
  if (v === null || v === undefined || !/^\d+$/.test(v)) return null;
  return Number(v);
}

export function readRendered(root: Element): RenderedText {
  let text = '';
  const images: (number | null)[] = [];
  for (const p of pieces(root)) {
    if (p.nodeType === Node.TEXT_NODE) text += (p as Text).data;
    else if (p.nodeName === 'BR') text += '\n';
    else {
      text += IMAGE_UNIT;
      images.push(indexAttr(p as Element, IMAGE_INDEX_ATTR));
    }
  }
  const links: number[] = [];
  for (const a of root.querySelectorAll(`a[${LINK_INDEX_ATTR}]`)) {
    const i = indexAttr(a, LINK_INDEX_ATTR);
    if (i !== null) links.push(i);
  }
  return { text, images, links };
}

/** Units of `root` that lie before the DOM point (node, offset). */
export function unitOffsetAt(root: Element, node: Node, offset: number): number {
  if (!root.contains(node)) return 0;
  const point = document.createRange();
  point.setStart(node, offset);
  let count = 0;
  for (const p of pieces(root)) {
    if (p === node) return count + Math.min(offset, pieceLength(p));
    const parent = p.parentNode!;
    const after =
      p.nodeType === Node.TEXT_NODE
        ? ([p, (p as Text).length] as const)
        : ([parent, Array.prototype.indexOf.call(parent.childNodes, p) + 1] as const);
    if (point.comparePoint(after[0], after[1]) > 0) return count;
    count += pieceLength(p);
  }
  return count;
}

/** The DOM point `units` into `root`, preferring a point inside text. */
export function pointAtUnit(root: Element, units: number): [Node, number] {
  let acc = 0;
  for (const p of pieces(root)) {
    const len = pieceLength(p);
    if (p.nodeType === Node.TEXT_NODE) {
      if (units <= acc + len) return [p, units - acc];
    } else if (units === acc) {
      const parent = p.parentNode!;
      return [parent, Array.prototype.indexOf.call(parent.childNodes, p)];
    }
    acc += len;
  }
  return [root, root.childNodes.length];
}
