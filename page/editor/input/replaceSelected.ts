// Typing, deleting or cutting over a selection inside one block. On the rendered
// face the markers are hidden, so the selected part of the source is replaced by
// the rule of `replaceSelection` and markup the selection cuts through stays
// balanced (the browser's own edit would drop one marker and keep the other).
// Typed text goes where the first replaced character stood, inside its markup.
// On the source face every character is seen, so exactly the selected ones go.
import { selectionSurface, sourceOffsetAt, sourceOnScreen, surfaceOf, switchToRaw } from '../editingSurface';
import { faceOfSelection, firstSelectedAt } from './faceEdit';
import { oneStep } from '../oneStep';
import type { EditorRuntime } from '../runtime';
import { replaceSelection } from '../selectionReplace';
import { storeText } from './syncBlockText';

const INSERTS = new Set(['insertText', 'insertReplacementText']);

// A drag's deletion belongs to the drop that moves the text.
function typedText(e: InputEvent): string | null {
  if (e.inputType === 'deleteByDrag') return null;
  if (e.inputType.startsWith('delete')) return '';
  if (!INSERTS.has(e.inputType)) return null;
  return e.data ?? e.dataTransfer?.getData('text/plain') ?? null;
}

/** Makes the edit of `e` when it replaces a selection inside one block; false when it does not. */
export function replaceSelected(rt: EditorRuntime, e: InputEvent): boolean {
  const text = typedText(e);
  const sel = window.getSelection();
  if (text === null || !sel || sel.rangeCount === 0 || sel.isCollapsed) return false;
  const el = selectionSurface();
  const surface = el ? surfaceOf(el) : undefined;
  const id = el?.closest('[data-block-id]')?.getAttribute('data-block-id');
  if (!el || !surface || surface.literal || !id) return false;
  const sourceShown = sourceOnScreen(el);
  // Typed text takes the markup of the first replaced character.
  const markedAt = sourceShown || text === '' ? null : firstSelectedAt(faceOfSelection());
  if (!switchToRaw(el)) return false;
  e.preventDefault();
  const range = sel.getRangeAt(0);
  const source = el.textContent ?? '';
  const from = sourceOffsetAt(el, range.startContainer, range.startOffset);
  const to = sourceOffsetAt(el, range.endContainer, range.endOffset);
  const { content, caret } = sourceShown
    ? { content: source.slice(0, from) + text + source.slice(to), caret: from + text.length }
    : replaceSelection(source, from, to, text, markedAt ?? undefined);
  const store = () => storeText(rt, id, content, { offset: caret, face: 'source' });
  // A cut is a step of its own, never merged into the typing around it.
  if (e.inputType === 'deleteByCut') oneStep(rt.api(), store);
  else store();
  return true;
}
