// The first edit of a rendered block switches its element to the markdown
// source, so what the user then types is stored with the block's markup.
import { switchToRaw, surfaceElementOf } from '../editingSurface';
import type { KeyCommand } from './dispatcher';
import { isMod } from './dispatcher';

/** The editable element holding the whole selection, or null (no selection, or across elements). */
export function selectionSurface(): HTMLElement | null {
  const sel = window.getSelection();
  if (!sel || sel.rangeCount === 0) return null;
  const el = surfaceElementOf(sel.anchorNode);
  return el && el === surfaceElementOf(sel.focusNode) ? el : null;
}

/** Switches the element holding the selection to its source; false when there is none. */
export function beginEdit(): boolean {
  const el = selectionSurface();
  return el ? switchToRaw(el) : false;
}

function editsText(e: KeyboardEvent): boolean {
  if (e.isComposing) return false;
  if (e.key === 'Backspace' || e.key === 'Delete') return true;
  if (isMod(e, 'KeyB') || isMod(e, 'KeyI')) return true;
  return e.key.length === 1 && !e.ctrlKey && !e.metaKey;
}

/** Never takes the key: it only prepares the element for the edit the key makes. */
export const switchBeforeEdit: KeyCommand = (_rt, e) => {
  if (editsText(e)) beginEdit();
  return false;
};
