// Copy and cut of the editor: the selection's markdown goes on the clipboard as
// its text, so other programs get markdown. A cut then removes what was seen
// selected: inside one element through the same rule as a typed deletion,
// across blocks the selected blocks, the first keeping what is before the
// selection and taking what follows it in the last. A cut is one undo step.
import { blockTextElement } from '../surface/caret';
import { replaceSelection } from '../inline/selectionReplace';
import { markupSpans } from '../inline/markupSpans';
import { parseInline } from '../inline/parseInline';
import { surfaceOf } from '../surface/editingSurface';
import { sourceOnScreen, switchToRaw } from '../surface/blockWriter';
import { targetIsField } from './keys/dispatcher';
import { oneStep } from '../model/oneStep';
import type { EditorRuntime } from '../model/runtime';
import { INLINE_LINE_TYPES, type Block } from '../model/block';
import { getBlock } from '../model/blockTree';
import { splitInline } from '../inline/splitInline';
import { crossSelection, setCrossSelection } from './crossSelection';
import { joinInline } from '../inline/inlineSlice';
import { storeText } from './syncBlockText';
import { cutsWholeBlocks, selectionMarkdown, type BlocksSelection } from './selectionMarkdown';

function put(e: ClipboardEvent, text: string): boolean {
  if (!e.clipboardData) return false;
  e.clipboardData.setData('text/plain', text);
  e.preventDefault();
  return true;
}

function handleCopy(rt: EditorRuntime, e: ClipboardEvent): void {
  const sel = selectionMarkdown(rt.api().blocks, rt.api().source);
  if (sel) put(e, sel.markdown);
}

// A cut across blocks starts and ends only in blocks whose text can be joined
// (a toggle is written on lines of its own, which could not join again on a paste).
const JOINS = INLINE_LINE_TYPES;

// What a block keeps of its text before `at` (or after it): cut there as Enter splits it.
function keptPart(block: Block, el: HTMLElement | null, at: number, keep: 'head' | 'tail'): string {
  if (el && sourceOnScreen(el)) return keep === 'head' ? block.content.slice(0, at) : block.content.slice(at);
  return splitInline(block.content, at)[keep];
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

function cutBlocks(rt: EditorRuntime, sel: BlocksSelection): void {
  const api = rt.api();
  const first = getBlock(api.blocks, sel.ids[0]);
  const last = getBlock(api.blocks, sel.ids[sel.ids.length - 1]);
  // Only text joins: a cut that starts or ends in a table, a code block, a
  // divider or a toggle, or would take blocks that were not selected, stays a copy.
  if (!first || !last || !JOINS.has(first.type) || !JOINS.has(last.type) || !cutsWholeBlocks(api.blocks, sel.ids)) return;
  const firstEl = blockTextElement(first.id);
  const head = keptPart(first, firstEl, sel.from, 'head');
  const tail = keptPart(last, blockTextElement(last.id), sel.to, 'tail');
  const joined = joinInline(head, tail);
  oneStep(api, () => {
    api.updateContent(first.id, joined.text, { offset: joined.at, face: 'source' });
    for (const id of sel.ids.slice(1).reverse()) api.remove(id);
  });
  api.focusAt(first.id, joined.at);
}

function handleCut(rt: EditorRuntime, e: ClipboardEvent): void {
  const sel = selectionMarkdown(rt.api().blocks, rt.api().source);
  if (!sel || !put(e, sel.markdown)) return;
  if (sel.kind === 'blocks') {
    cutBlocks(rt, sel);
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
 * Listens for copy and cut on the document: a selection across blocks holds no
 * browser selection, so its events reach the document body, not the editor.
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
  document.addEventListener('copy', onCopy);
  document.addEventListener('cut', onCut);
  return () => {
    document.removeEventListener('copy', onCopy);
    document.removeEventListener('cut', onCut);
  };
}
