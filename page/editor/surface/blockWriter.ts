// The writer of a block's editable element: it shows the block's stored text on
// its face (rendered markup, or the source of a code block) and puts the caret
// where the store's focus request asked. Views call it from their layout effect.
import type { Block } from '../model/block';
import type { CaretPlace } from '../model/documentStore';
import { isDefDesc, stripDefMarker } from '../inline/inlineText';
import { renderInline } from '../inline/renderInline';
import { pointAtSource, surfaceOf, writeFace } from './editingSurface';
import { placeCaret, placeCaretAtEnd } from './caret';

const written = new WeakMap<Element, string>();

/** What the rendered face shows of a block: a definition description without its marker. */
export function shownText(block: Block): string {
  return block.type === 'p' && isDefDesc(block.content) ? stripDefMarker(block.content) : block.content;
}

/** The block's face as a fresh render writes it. */
export function freshFace(block: Block, resolve: (src: string) => string): { state: 'rendered' | 'raw'; markup: string } {
  return block.type === 'code'
    ? { state: 'raw', markup: block.content }
    : { state: 'rendered', markup: renderInline(shownText(block), resolve) };
}

/** Whether the element has had its first face written by this writer. */
export function hasBeenWritten(el: Element): boolean {
  return written.has(el);
}

/** Records the markup a face write outside the writer (a blur) left in `el`. */
export function noteWritten(el: Element, markup: string): void {
  written.set(el, markup);
}

/** Writes the block's face into `el` unless it already shows it, keeping a selection inside. `source`: its source, edited. */
export function writeBlockFace(el: HTMLElement, block: Block, resolve: (src: string) => string, source = false): void {
  if (source && block.type !== 'code') {
    if (surfaceOf(el)?.state !== 'raw' || el.textContent !== block.content) writeFace(el, 'raw', block.content, false);
    return;
  }
  const face = freshFace(block, resolve);
  if (face.state === 'raw') {
    if (el.textContent !== face.markup) el.textContent = face.markup;
    return;
  }
  if (surfaceOf(el)?.state === 'rendered' && written.get(el) === face.markup) return;
  // A new element, never written, holds no selection to keep.
  const fresh = surfaceOf(el)?.state === 'rendered' && !written.has(el);
  writeFace(el, 'rendered', face.markup, !fresh);
  written.set(el, face.markup);
}

function caretAtPoint(el: HTMLElement, x: number, dir: -1 | 1): boolean {
  const box = el.getBoundingClientRect();
  const px = Math.min(Math.max(x, box.left + 1), box.right - 1);
  const py = dir === 1 ? box.top + 8 : box.bottom - 8;
  const doc = document as Document & {
    caretPositionFromPoint?: (x: number, y: number) => { offsetNode: Node; offset: number } | null;
  };
  let node: Node | null = null;
  let offset = 0;
  if (typeof doc.caretRangeFromPoint === 'function') {
    const r = doc.caretRangeFromPoint(px, py);
    if (r) [node, offset] = [r.startContainer, r.startOffset];
  } else if (typeof doc.caretPositionFromPoint === 'function') {
    const p = doc.caretPositionFromPoint(px, py);
    if (p) [node, offset] = [p.offsetNode, p.offset];
  }
  if (!node || !el.contains(node)) return false;
  const sel = window.getSelection();
  if (!sel) return false;
  sel.collapse(node, offset);
  return true;
}

/** Focuses `el` and puts the caret where `place` asks: an offset of `content`, a column, else the end. */
export function placeAskedCaret(el: HTMLElement, content: string, place: CaretPlace | null): void {
  el.focus();
  if (place && 'offset' in place && place.to !== undefined && place.to !== place.offset) {
    const [an, ao] = pointAtSource(el, Math.min(place.offset, content.length));
    const [fn, fo] = pointAtSource(el, Math.min(place.to, content.length));
    window.getSelection()?.setBaseAndExtent(an, ao, fn, fo);
  } else if (place && 'offset' in place) placeCaret(el, Math.min(place.offset, content.length));
  else if (!place || !caretAtPoint(el, place.column.x, place.column.dir)) placeCaretAtEnd(el);
}

/** The caret's column on screen, for a vertical move to keep; undefined without a selection. */
export function caretColumn(): number | undefined {
  const sel = window.getSelection();
  return sel && sel.rangeCount > 0 ? sel.getRangeAt(0).getBoundingClientRect().left : undefined;
}
