// The writer of a block's editable element, and the only code that writes one:
// it shows the block's stored text on its face (rendered markup, or the source
// of a code block or of a block being edited), switches a face to its source
// for the first edit, shows the rendered face again when the focus leaves, and
// places the caret. Views call it from their layout effects and focus handlers.
import type { Block } from '../model/block';
import type { CaretPlace } from '../model/documentStore';
import { isDefDesc, stripDefMarker } from '../inline/inlineText';
import { faceNodes, faceView, inlineFace, type BuiltFace } from '../inline/inlineDom';
import { pointAtSource, selectionIn, surfaceOf, type SourceSelection } from './editingSurface';

const written = new WeakMap<Element, BuiltFace>();

/** What the rendered face shows of a block: a definition description without its marker. */
export function shownText(block: Block): string {
  return block.type === 'p' && isDefDesc(block.content) ? stripDefMarker(block.content) : block.content;
}

type Face = { state: 'raw'; markup: string } | { state: 'rendered'; markup: BuiltFace };

/** The block's face as a fresh render writes it. */
function freshFace(block: Block, resolve: (src: string) => string): Face {
  return block.type === 'code'
    ? { state: 'raw', markup: block.content }
    : { state: 'rendered', markup: inlineFace(shownText(block), resolve) };
}

// Whether the face last written into `el` is `face`: the same built face, or one built alike (another resolver).
function wroteFace(el: Element, face: BuiltFace): boolean {
  const last = written.get(el);
  if (!last || last === face) return last === face;
  return last.view.source === face.view.source && last.template.innerHTML === face.template.innerHTML;
}

// The element still shows the built face as it was written: the browser's own edit changed none of it.
function showsFace(el: Element, face: BuiltFace): boolean {
  return surfaceOf(el)?.state === 'rendered' && wroteFace(el, face) && faceView(el, face.view.source) !== null;
}

/** Whether the element has had its first face written by this writer. */
export function hasBeenWritten(el: Element): boolean {
  return written.has(el);
}

// Reading the selection lays out the page after every write before it, so the
// runs of writes that render a long document (one slice after another) keep its
// ends from one read until the selection, the focus or the user's input changes.
let oneRead = false;
let ends: (Node | null)[] | null = null;
const forgetEnds = () => {
  ends = null;
};
if (typeof document !== 'undefined') {
  document.addEventListener('selectionchange', forgetEnds);
  for (const type of ['keydown', 'mousedown', 'pointerdown', 'input', 'focusin', 'focusout']) {
    document.addEventListener(type, forgetEnds, true);
  }
}

// Only a selection with both ends in the element is kept (selectionIn).
function mayHoldSelection(el: Element): boolean {
  if (!oneRead) return true;
  if (!ends) {
    const sel = window.getSelection();
    ends = sel && sel.rangeCount > 0 ? [sel.anchorNode, sel.focusNode] : [];
  }
  return ends.length === 2 && ends.every((n) => !!n && el.contains(n));
}

/** Runs `work`, a run of face writes, with the selection read at most once. */
export function withOneSelectionRead(work: () => void): void {
  if (oneRead) return work();
  oneRead = true;
  try {
    work();
  } finally {
    oneRead = false;
  }
}

function restoreSelection(el: Element, at: SourceSelection): void {
  const sel = window.getSelection();
  if (!sel) return;
  ends = null;
  const [an, ao] = pointAtSource(el, at.anchor);
  const [fn, fo] = pointAtSource(el, at.focus);
  try {
    sel.setBaseAndExtent(an, ao, fn, fo);
  } catch {
    // The element changed under us; the selection stays where the browser put it.
  }
}

// Text written over an element that holds one text node goes into that node:
// when a new node replaces the one with the caret, WebKit shows the change a
// display refresh later (an undo's frame takes twice as long). An emptied
// element is left with no node.
function writeText(el: HTMLElement, text: string): void {
  const only = el.firstChild;
  if (text !== '' && only && only === el.lastChild && only.nodeType === Node.TEXT_NODE) (only as Text).data = text;
  else el.textContent = text;
}

/**
 * Writes the element's face (rendered markup, or the source as text), keeping a
 * selection inside it. An element's first write has none to keep: passing
 * `keepSelection` false then spares a layout of the page per element.
 */
function writeFace(el: HTMLElement, face: Face, keepSelection = true): void {
  const s = surfaceOf(el);
  const at = keepSelection && mayHoldSelection(el) ? selectionIn(el) : null;
  if (face.state === 'rendered') {
    el.replaceChildren(faceNodes(face.markup));
    written.set(el, face.markup);
  } else writeText(el, face.markup);
  if (s) s.state = face.state;
  if (at) restoreSelection(el, at);
}

/** Writes the block's face into `el` unless it already shows it, keeping a selection inside. `source`: its source, edited. */
export function writeBlockFace(el: HTMLElement, block: Block, resolve: (src: string) => string, source = false): void {
  if (source && block.type !== 'code') {
    if (surfaceOf(el)?.state !== 'raw' || el.textContent !== block.content) {
      writeFace(el, { state: 'raw', markup: block.content }, false);
    }
    return;
  }
  const face = freshFace(block, resolve);
  if (face.state === 'raw') {
    if (el.textContent !== face.markup) writeText(el, face.markup);
    return;
  }
  if (surfaceOf(el)?.state === 'rendered' && wroteFace(el, face.markup)) return;
  // A new element, never written, holds no selection to keep.
  const fresh = surfaceOf(el)?.state === 'rendered' && !written.has(el);
  writeFace(el, face, !fresh);
}

/** A block not yet shown on a long document's mount: its text now as plain text, its markup when rendered later. */
export function writePendingText(el: HTMLElement, block: Block): void {
  const surface = surfaceOf(el);
  el.textContent = block.content;
  if (surface) surface.state = 'pending';
}

/** Writes the block's face again over what the engine's own edit left in it (a block typing is refused in). */
export function restoreBlockFace(el: HTMLElement, block: Block, resolve: (src: string) => string): void {
  const face = freshFace(block, resolve);
  if (face.state === 'raw') {
    el.textContent = face.markup;
    return;
  }
  writeFace(el, face);
}

const unpaintedSource = new WeakSet<Element>();

/** Switches `el` to its source before an edit, keeping the selection; false when it cannot be edited as text. */
export function switchToRaw(el: HTMLElement): boolean {
  const s = surfaceOf(el);
  if (!s) return false;
  if (s.locked()) return false;
  if (s.literal || s.state === 'raw') return true;
  if (s.state === 'pending') {
    s.state = 'raw';
    return true;
  }
  const at = selectionIn(el);
  el.textContent = s.source();
  s.state = 'raw';
  if (at) restoreSelection(el, at);
  // Until the next frame paints it, the user still sees the rendered face.
  unpaintedSource.add(el);
  requestAnimationFrame(() => unpaintedSource.delete(el));
  return true;
}

/** Whether the element shows its source and the user has seen it: its markers are on screen. */
export function sourceOnScreen(el: HTMLElement): boolean {
  const s = surfaceOf(el);
  return !!s && s.state === 'raw' && !unpaintedSource.has(el);
}

/** A table cell's face: its source while it is edited, keeping the selection inside. */
export function writeCellSource(el: HTMLElement, text: string): void {
  writeFace(el, { state: 'raw', markup: text });
}

/** A table cell's face while it is not edited: its rendered markup, unless it already shows it. `fresh`: never written. */
export function writeCellRendered(el: HTMLElement, text: string, resolve: (src: string) => string, fresh: boolean): void {
  const face = inlineFace(text, resolve);
  if (!showsFace(el, face)) writeFace(el, { state: 'rendered', markup: face }, !fresh);
}

function holdsOwnSelection(el: Element): boolean {
  return el.nodeName === 'INPUT' || el.nodeName === 'TEXTAREA' || (el as HTMLElement).isContentEditable;
}

const leaving = new Set<Element>();

/** True while the focus that a restored selection pulled back into `el` is handed on. */
export function isLeaving(el: Element): boolean {
  return leaving.has(el);
}

/**
 * Shows the rendered face once the focus has left `el` for `next` (null: the
 * window or nowhere). A selection inside it is mapped onto the rendered text;
 * placing it would pull the focus back, so the focus is handed on again.
 */
function showAfterBlur(el: HTMLElement, markup: BuiltFace, next: EventTarget | null): void {
  if (leaving.has(el) || showsFace(el, markup)) return;
  const target = next instanceof HTMLElement ? next : null;
  leaving.add(el);
  try {
    writeFace(el, { state: 'rendered', markup }, !(target && holdsOwnSelection(target)));
    if (el.ownerDocument.activeElement !== el) return;
    if (target) target.focus();
    else if (el.ownerDocument.hasFocus()) el.blur();
  } finally {
    leaving.delete(el);
  }
}

/** The block's face once the focus has left it for `next`: a code block's stored text, else its rendered markup. */
export function showBlockAfterBlur(
  el: HTMLElement,
  block: Block,
  resolve: (src: string) => string,
  next: EventTarget | null,
): void {
  if (block.type === 'code') {
    if (el.textContent !== block.content) el.textContent = block.content;
    return;
  }
  showAfterBlur(el, inlineFace(shownText(block), resolve), next);
}

/** A table cell's rendered face once the focus has left it for `next`. */
export function showCellAfterBlur(
  el: HTMLElement,
  text: string,
  resolve: (src: string) => string,
  next: EventTarget | null,
): void {
  showAfterBlur(el, inlineFace(text, resolve), next);
}

function collapseAt(el: HTMLElement, offset: number): void {
  const sel = window.getSelection();
  if (!sel) return;
  const [node, at] = pointAtSource(el, offset);
  sel.collapse(node, at);
}

function collapseAtEnd(el: HTMLElement): void {
  window.getSelection()?.collapse(el, el.childNodes.length);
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
  if (!el.isConnected) return;
  el.focus();
  if (place && 'offset' in place && place.to !== undefined && place.to !== place.offset) {
    const [an, ao] = pointAtSource(el, Math.min(place.offset, content.length));
    const [fn, fo] = pointAtSource(el, Math.min(place.to, content.length));
    window.getSelection()?.setBaseAndExtent(an, ao, fn, fo);
  } else if (place && 'offset' in place) collapseAt(el, Math.min(place.offset, content.length));
  else if (!place || !caretAtPoint(el, place.column.x, place.column.dir)) collapseAtEnd(el);
}

/** The caret's column on screen, for a vertical move to keep; undefined without a selection. */
export function caretColumn(): number | undefined {
  const sel = window.getSelection();
  return sel && sel.rangeCount > 0 ? sel.getRangeAt(0).getBoundingClientRect().left : undefined;
}
