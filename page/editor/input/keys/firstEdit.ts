// The first edit of a rendered block switches its element to the markdown
// source, so what the user then types is stored with the block's markup.
import { selectionSurface } from '../../surface/editingSurface';
import { switchToRaw } from '../../surface/blockWriter';
import type { KeyCommand } from './dispatcher';
import { insideTable, isMod } from './dispatcher';
import { deleteOnFace } from '../faceEdit';

/** Switches the element holding the selection to its source; false when there is none. */
export function beginEdit(): boolean {
  const el = selectionSurface();
  return el ? switchToRaw(el) : false;
}

// Bold, italic and typing over a selection are made on the face as seen (faceEdit,
// replaceSelected); a table cell shows its source while it has the focus.
function editsText(e: KeyboardEvent): boolean {
  if (e.isComposing) return false;
  if (e.key === 'Backspace' || e.key === 'Delete') return true;
  if (isMod(e, 'KeyB') || isMod(e, 'KeyI')) return insideTable(e);
  if (e.key.length !== 1 || e.ctrlKey || e.metaKey) return false;
  const sel = window.getSelection();
  return insideTable(e) || !sel || sel.isCollapsed;
}

/** Never takes the key: it only prepares the element for the edit the key makes. */
export const switchBeforeEdit: KeyCommand = (_rt, e) => {
  if (editsText(e)) beginEdit();
  return false;
};

// Ctrl (Alt on a Mac) with Backspace or Delete deletes a word.
const wordKey = (e: KeyboardEvent) => (e.ctrlKey || e.altKey) && !e.metaKey && !e.shiftKey;

/** Backspace or Delete beside a collapsed caret: the character or word as seen goes, never a marker alone. */
export const deleteOnFaceKey: KeyCommand = (rt, e) => {
  if (e.key !== 'Backspace' && e.key !== 'Delete') return false;
  if (e.isComposing || e.metaKey || insideTable(e)) return false;
  const word = wordKey(e);
  if (!word && (e.ctrlKey || e.altKey)) return false;
  if (!deleteOnFace(rt, e.key === 'Delete', word)) return false;
  e.preventDefault();
  e.stopPropagation();
  return true;
};
