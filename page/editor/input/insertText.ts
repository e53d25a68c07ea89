// Text inserted at the caret from outside the keyboard (a sidebar image, an image
// file): into the block's source, or into a table cell through the cell's own editing.
import { caretOffsetIn, readSelectionBack } from '../surface/caret';
import { surfaceOf } from '../surface/editingSurface';
import { placeAskedCaret, writeCellSource } from '../surface/blockWriter';
import type { EditorRuntime } from '../model/runtime';

function anchorElement(): Element | null {
  const sel = window.getSelection();
  if (!sel || sel.rangeCount === 0 || !sel.anchorNode) return null;
  const n = sel.anchorNode;
  return n.nodeType === Node.ELEMENT_NODE ? (n as Element) : n.parentElement;
}

// The cell's input handler stores what the cell holds, so the text goes into the
// cell first; a focused cell's next input then carries it too.
function insertIntoCell(cell: HTMLElement, text: string): boolean {
  const surface = surfaceOf(cell);
  if (!surface) return false;
  const source = surface.source();
  const at = Math.min(Math.max(caretOffsetIn(cell), 0), source.length);
  const next = source.slice(0, at) + text + source.slice(at);
  writeCellSource(cell, next);
  // As if typed: the caret follows the inserted text.
  if (document.activeElement === cell) placeAskedCaret(cell, next, { offset: at + text.length });
  cell.dispatchEvent(new Event('input', { bubbles: true }));
  return true;
}

export function insertAtCaret(rt: EditorRuntime, text: string): boolean {
  const cell = anchorElement()?.closest<HTMLElement>('.block--table td, .block--table th');
  if (cell) return insertIntoCell(cell, text);
  // Called from outside the editor's events: the page's selection may have moved since it was last read.
  readSelectionBack(rt);
  const sel = rt.api().selection;
  const block = sel && rt.block(sel.anchor.blockId);
  if (!sel || !block) return false;
  // At the selection's end within the block; one going on past it: the block's end.
  const { anchor, head } = sel;
  const end = head.blockId !== anchor.blockId ? block.content.length : Math.max(anchor.offset, head.offset);
  const at = Math.min(Math.max(end, 0), block.content.length);
  const next = block.content.slice(0, at) + text + block.content.slice(at);
  // Not typed by the element: a focused one shows its source with the caret where it was.
  rt.api().updateContent(block.id, next, { offset: at, face: 'source' });
  return true;
}
