// Copy and cut of the editor: the selection's markdown goes on the clipboard as
// its text, so other programs get markdown. A cut then removes what was seen
// selected: inside one element through the same rule as a typed deletion,
// across blocks as removeAcross takes it. A cut is one undo step.
import { replaceSelection } from '../inline/selectionReplace';
import { markupSpans } from '../inline/markupSpans';
import { parseInline } from '../inline/parseInline';
import { surfaceOf } from '../surface/editingSurface';
import { switchToRaw } from '../surface/blockWriter';
import { targetIsField } from './keys/dispatcher';
import { oneStep } from '../model/oneStep';
import type { EditorRuntime } from '../model/runtime';
import { crossSelection, setCrossSelection } from './crossSelection';
import { storeText } from './syncBlockText';
import { selectionMarkdown } from './selectionMarkdown';
import { removeAcross } from './removeAcross';
import { handlePaste } from './paste';
import { rememberClip } from './clipOrigin';

function put(e: ClipboardEvent, sel: NonNullable<ReturnType<typeof selectionMarkdown>>): boolean {
  if (!e.clipboardData) return false;
  e.clipboardData.setData('text/plain', sel.markdown);
  e.preventDefault();
  rememberClip(sel.markdown, sel.kind === 'inline' && sel.literal);
  return true;
}

function handleCopy(rt: EditorRuntime, e: ClipboardEvent): void {
  const sel = selectionMarkdown(rt.api().blocks, rt.api().source);
  if (sel) put(e, sel);
}

// Markup left closing right at the caret closed text before the cut: the caret
// goes past it, so that what is pasted there does not take that markup.
function pastClosers(content: string, caret: number): number {
  let at = caret;
  for (let moved = true; moved;) {
    moved = false;
    for (const s of markupSpans(parseInline(content))) {
      if (!s.atomic && s.innerEnd === at && s.end > at && s.innerStart < at) {
        at = s.end;
        moved = true;
      }
    }
  }
  return at;
}

function handleCut(rt: EditorRuntime, e: ClipboardEvent): void {
  const sel = selectionMarkdown(rt.api().blocks, rt.api().source);
  if (!sel || !put(e, sel)) return;
  if (sel.kind === 'blocks') {
    oneStep(rt.api(), () => removeAcross(rt, sel));
    setCrossSelection(null);
    return;
  }
  const { el } = sel;
  const id = el.closest('[data-block-id]')?.getAttribute('data-block-id');
  if (!id || !document.activeElement?.contains(el)) return;
  const blockText = !!surfaceOf(el) && (el.classList.contains('block__text') || el.classList.contains('block'));
  // Text shown as it is (a code block, a table cell, a block showing its source): exactly what is selected goes.
  if (sel.literal || !blockText) {
    oneStep(rt.api(), () => document.execCommand('delete'));
    return;
  }
  if (!switchToRaw(el)) return;
  const { content, caret } = replaceSelection(el.textContent ?? '', sel.from, sel.to, '');
  oneStep(rt.api(), () => storeText(rt, id, content, { offset: pastClosers(content, caret), face: 'source' }));
}

/**
 * Listens for copy, cut and paste on the document: a selection across blocks
 * holds no browser selection, so its events reach the document body, not the
 * editor (whose own paste handler takes the rest).
 */
export function installCopyCut(rt: EditorRuntime, inner: HTMLElement): () => void {
  const ours = (e: ClipboardEvent) => {
    if (targetIsField(e)) return false;
    if (crossSelection()) return true;
    return e.target instanceof Node && inner.contains(e.target);
  };
  const onCopy = (e: ClipboardEvent) => {
    if (ours(e)) handleCopy(rt, e);
  };
  const onCut = (e: ClipboardEvent) => {
    if (ours(e)) handleCut(rt, e);
  };
  const onPaste = (e: ClipboardEvent) => {
    if (crossSelection() && !targetIsField(e) && !(e.target instanceof Node && inner.contains(e.target))) void handlePaste(rt, e);
  };
  document.addEventListener('copy', onCopy);
  document.addEventListener('cut', onCut);
  document.addEventListener('paste', onPaste);
  return () => {
    document.removeEventListener('copy', onCopy);
    document.removeEventListener('cut', onCut);
    document.removeEventListener('paste', onPaste);
  };
}
