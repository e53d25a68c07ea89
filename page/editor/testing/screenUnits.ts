// The sessions' own reading of a block element as units (characters, a line
// break per "<br>", one per image), counted off the screen's DOM: it checks the
// editor's recorded offsets rather than using them.
import { IMAGE_UNIT } from '../inline/inlineView';
import { pieces, type Piece } from '../inline/inlineDom';

function pieceLength(p: Piece): number {
  return p.nodeType === Node.TEXT_NODE ? (p as Text).length : 1;
}

/** The units `root` shows. */
export function screenText(root: Element): string {
  let text = '';
  for (const p of pieces(root)) {
    if (p.nodeType === Node.TEXT_NODE) text += (p as Text).data;
    else text += p.nodeName === 'BR' ? '\n' : IMAGE_UNIT;
  }
  return text;
}

/** Units of `root` that lie before the DOM point (node, offset). */
export function screenOffsetAt(root: Element, node: Node, offset: number): number {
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
