// The input, beforeinput and composition handlers of ".editor__inner".
import { isImageOnly } from '../inline/inlineText';
import { surfaceElementOf, surfaceOf } from '../surface/editingSurface';
import { beginEdit } from './keys/firstEdit';
import { insideTable, targetIsField } from './keys/dispatcher';
import type { EditorRuntime } from '../model/runtime';
import { visibleText } from '../surface/useEditableSurface';
import { syncBlockText } from './syncBlockText';
import { compositionEnded, isComposing } from './composition';
import { DELETE_TYPES, deleteCrossesBlock } from './deleteCrossesBlock';
import { replaceSelected } from './replaceSelected';
import { typeBesideMarkup } from './typeBesideMarkup';
import { composedOver, selectionToCompose, type ComposingOver } from './composeOver';

let composingOver: ComposingOver | null = null;

function anchorElement(): Element | null {
  const n = window.getSelection()?.anchorNode ?? null;
  if (!n) return null;
  return n.nodeType === Node.ELEMENT_NODE ? (n as Element) : n.parentElement;
}

export function handleEditorInput(rt: EditorRuntime, e: Event): void {
  if (insideTable(e) || isComposing(e)) return;
  const target = e.target instanceof Element ? e.target : null;
  const blockEl = (target?.closest('.block') ?? anchorElement()?.closest('.block')) as HTMLElement | null;
  if (!blockEl) return;
  const api = rt.api();
  if (blockEl.classList.contains('block--toggle')) {
    const title = blockEl.querySelector<HTMLElement>('.block__toggle-title');
    const id = blockEl.closest('[data-block-id]')?.getAttribute('data-block-id');
    if (title && id && title.contains(window.getSelection()?.anchorNode ?? null)) api.updateContent(id, visibleText(title));
    return;
  }
  syncBlockText(rt, blockEl);
}

const TEXT_INSERTS = new Set(['insertText', 'insertReplacementText', 'insertCompositionText', 'insertFromPaste']);

function selectionBlockIsImageOnly(rt: EditorRuntime): boolean {
  const id = anchorElement()?.closest('[data-block-id]')?.getAttribute('data-block-id');
  const block = id ? rt.block(id) : null;
  return !!block && isImageOnly(block.content);
}

// The edit a refused or re-applied input type stands for, as an editing command.
function reapply(e: InputEvent): boolean {
  const data = e.data ?? e.dataTransfer?.getData('text/plain') ?? null;
  if (e.inputType === 'insertText' || e.inputType === 'insertReplacementText') {
    return data !== null && document.execCommand('insertText', false, data);
  }
  if (e.inputType === 'deleteContentBackward') return document.execCommand('delete');
  if (e.inputType === 'deleteContentForward') return document.execCommand('forwardDelete');
  return false;
}

export function handleBeforeInput(rt: EditorRuntime, e: InputEvent): void {
  const type = e.inputType;
  if (type === 'historyUndo' || type === 'historyRedo') {
    e.preventDefault();
    return;
  }
  if (targetIsField(e)) return;
  // A text drag does nothing, in a table cell too: a dropped text is refused,
  // so the dragged one must not be taken away either.
  if (type === 'insertFromDrop' || type === 'deleteByDrag') {
    e.preventDefault();
    return;
  }
  if (insideTable(e)) return;
  if (type === 'insertParagraph' || type === 'insertLineBreak') {
    e.preventDefault();
    return;
  }
  if (TEXT_INSERTS.has(type) && selectionBlockIsImageOnly(rt)) {
    e.preventDefault();
    return;
  }
  if (DELETE_TYPES.has(type) && deleteCrossesBlock(type)) {
    e.preventDefault();
    return;
  }
  if (replaceSelected(rt, e) || typeBesideMarkup(rt, e)) return;
  // An edit that reached a still rendered element (spell-check replacement, an
  // input method without key events): switch it first, then make the same edit.
  if (!type.startsWith('insert') && !type.startsWith('delete')) return;
  const el = e.target instanceof HTMLElement ? e.target : null;
  if (!el || !el.isContentEditable) return;
  const surfaceEl = surfaceElementOf(el);
  const surface = surfaceEl ? surfaceOf(surfaceEl) : undefined;
  if (!surface || surface.literal || surface.state !== 'rendered') return;
  e.preventDefault();
  // Typed text then goes where it shows as typed, as a key's would.
  if (beginEdit() && !typeBesideMarkup(rt, e)) reapply(e);
}

export function handleCompositionStart(): void {
  composingOver = selectionToCompose();
  beginEdit();
}

export function handleCompositionEnd(rt: EditorRuntime, e: CompositionEvent): void {
  const over = composingOver;
  composingOver = null;
  // The element still holds what the engine composed into the source: it is not read back.
  if (over && composedOver(rt, over, e.data)) return;
  compositionEnded(e);
}
