// Pasted text is markdown, stored by the editor itself: as it is into a code
// block, and elsewhere as `planPaste` reads it (one line inline at the caret,
// several lines as the blocks a file's lines give). One paste is one undo step.
import type { Block, BlockType } from '../model/block';
import { getBlock } from '../model/blockTree';
import { selectedBlock } from '../surface/caret';
import { sourceOffsetAt } from '../surface/editingSurface';
import { sourceOnScreen } from '../surface/blockWriter';
import { planPaste } from './pastePlan';
import { htmlShownText, escapeInlineMarkup } from './htmlPaste';
import { isWrittenClip } from './clipOrigin';
import { isImageOnly } from '../inline/inlineText';
import type { DocumentStoreApi } from '../model/useDocumentStore';
import { oneStep } from '../model/oneStep';
import { replaceSelection } from '../inline/selectionReplace';
import { markupSpans } from '../inline/markupSpans';
import { parseInline } from '../inline/parseInline';

// A table's element holds its cells, a divider's none: text goes into neither.
const NO_TEXT: ReadonlySet<BlockType> = new Set(['table', 'divider']);

/** The clipboard's text: its plain text, else the text its HTML shows; line breaks as "\n". */
export function clipboardText(data: DataTransfer | null): string {
  if (!data) return '';
  let text = data.getData('text/plain');
  if (text === '') {
    const html = data.getData('text/html');
    if (html !== '') text = htmlShownText(html);
  }
  return text.replace(/\r\n?/g, '\n');
}

export function oneLine(text: string): string {
  return text.replace(/\n/g, ' ');
}

/** Where a paste goes: the selection of a block, as source offsets. */
export interface PastePlace {
  id: string;
  block: Block;
  /** The block shows its source: the selected characters are exactly what goes. */
  sourceShown: boolean;
  start: number;
  end: number;
}

function selectionIn(el: HTMLElement): { start: number; end: number } | null {
  const sel = window.getSelection();
  if (!sel || sel.rangeCount === 0) return null;
  const r = sel.getRangeAt(0);
  if (!el.contains(r.startContainer)) return null;
  const start = sourceOffsetAt(el, r.startContainer, r.startOffset);
  // A selection running out of the block is not deleted past it: the rest of the block goes.
  const end = el.contains(r.endContainer) ? sourceOffsetAt(el, r.endContainer, r.endOffset) : null;
  return { start, end: end ?? start };
}

function editedBlock(api: DocumentStoreApi): PastePlace | null {
  const sel = selectedBlock();
  if (!sel) return null;
  const block = getBlock(api.blocks, sel.id);
  if (!block) return null;
  const el = sel.el.querySelector<HTMLElement>('.block__text') ?? sel.el;
  const at = selectionIn(el);
  if (!at) return null;
  const max = block.content.length;
  const start = Math.min(at.start, at.end, max);
  const end = Math.min(Math.max(at.start, at.end), max);
  return { id: sel.id, block, sourceShown: sourceOnScreen(el), start, end };
}

/**
 * Inserts `text` at the selection of the selected block; false when there is
 * no place for it. `asText`: its markup characters are escaped (but in a code block).
 */
export function pasteText(api: DocumentStoreApi, raw: string, asText = false): boolean {
  const at = editedBlock(api);
  return !!at && pasteInto(api, at, raw, asText);
}

/** Inserts `text` over the place's selection; false when the block takes no text. */
export function pasteInto(api: DocumentStoreApi, at: PastePlace, raw: string, asText = false): boolean {
  if (isImageOnly(at.block.content) || NO_TEXT.has(at.block.type)) return false;
  const { id, block, sourceShown } = at;
  let text = block.type === 'toggle' ? raw : raw.replace(/\u00a0/g, ' ');
  if (asText && block.type !== 'code') text = escapeInlineMarkup(text);
  const source = block.content;

  if (block.type === 'code') {
    const next = source.slice(0, at.start) + text + source.slice(at.end);
    oneStep(api, () => api.updateContent(id, next, { offset: at.start + text.length, face: 'source' }));
    return true;
  }

  // What is seen selected goes: on the rendered face markup it cuts through stays balanced.
  const kept = sourceShown
    ? { content: source.slice(0, at.start) + source.slice(at.end), caret: at.start }
    : replaceSelection(source, at.start, at.end, '');
  const plan = planPaste(block, kept.content, kept.caret, text, sourceShown && isWrittenClip(raw));

  const sameForm = (b: Block) => b.type === block.type && !!b.checked === !!block.checked;
  if (plan.after.length === 0 && plan.block && sameForm(plan.block)) {
    // One line of text: typed into the element, which keeps the focus.
    const typed =
      !sourceShown && at.start !== at.end && markupSpans(parseInline(text)).length === 0
        ? replaceSelection(source, at.start, at.end, text)
        : { content: plan.block.content, caret: plan.caret };
    oneStep(api, () => api.updateContent(id, typed.content, { offset: typed.caret, face: 'source' }));
    return true;
  }

  const first = plan.block;
  oneStep(api, () => {
    if (!first) api.insertBlocks(id, 'instead', plan.after);
    else {
      // The element keeps the focus until the store moves it: it shows its part meanwhile.
      if (sameForm(first)) api.updateContent(id, first.content, { offset: first.content.length, face: 'source' });
      else api.insertBlocks(id, 'instead', [first]);
      if (plan.after.length > 0)
        api.insertBlocks(id, block.type === 'toggle' && !block.collapsed ? 'into-start' : 'after', plan.after);
    }
  });
  api.focusAt(plan.caretId, plan.caret);
  return true;
}
