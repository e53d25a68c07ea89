// Pasted text goes in as plain text, stored by the editor itself: as it is into
// a code block, on one line into a table cell, and elsewhere line by line, the
// first line at the caret and each further one as a new block, as if typed
// after Enter. One paste is one undo step.
import type { Block, BlockType } from './block';
import { getBlock } from './blockTree';
import { placeCaret, selectedBlock } from './caret';
import { correctCaretNextFrame } from './caretCorrection';
import { sourceOffsetAt, writeFace } from './editingSurface';
import { matchPrefix } from './inlineEdits';
import { htmlShownText, escapeInlineMarkup } from './htmlPaste';
import { isImageOnly } from './inlineText';
import type { DocumentStoreApi } from './useDocumentStore';
import { oneStep } from './oneStep';
import { replaceSelection } from './selectionReplace';
import { splitInline } from './splitInline';

const LIST_TYPES: ReadonlySet<BlockType> = new Set(['ul', 'ol', 'todo']);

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

/** The block a new line typed after Enter becomes: typed prefixes and short forms apply. */
export function typedLine(line: string): { type: BlockType; content: string } | null {
  if (line === '---') return { type: 'divider', content: '' };
  if (line === '```') return { type: 'code', content: '' };
  if (line === '> ') return { type: 'toggle', content: '' };
  if (line.startsWith('> ') && line.length > 2) return { type: 'toggle', content: line.slice(2) };
  const m = matchPrefix(line);
  return m ? { type: m.type, content: m.rest } : null;
}

interface Edited {
  id: string;
  block: Block;
  el: HTMLElement;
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

function editedBlock(api: DocumentStoreApi): Edited | null {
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
  return { id: sel.id, block, el, start, end };
}

/**
 * Inserts `text` at the selection of the selected block; false when there is
 * no place for it. `asText`: its markup characters are escaped (but in a code block).
 */
export function pasteText(api: DocumentStoreApi, raw: string, asText = false): boolean {
  const at = editedBlock(api);
  if (!at || isImageOnly(at.block.content)) return false;
  const { id, block, el } = at;
  let text = block.type === 'toggle' ? raw : raw.replace(/\u00a0/g, ' ');
  if (asText && block.type !== 'code') text = escapeInlineMarkup(text);
  // What is seen selected goes; markup the selection cuts through stays balanced.
  const kept = block.type === 'code' ? null : replaceSelection(block.content, at.start, at.end, '');
  const head = kept ? kept.content.slice(0, kept.caret) : block.content.slice(0, at.start);
  const tail = kept ? kept.content.slice(kept.caret) : block.content.slice(at.end);
  const lines = block.type === 'code' ? [text] : text.split('\n');

  // The first line is typed into the caret's block: a paragraph takes a typed form.
  const storeFirst = (content: string) => {
    const typed = block.type === 'p' && matchPrefix(block.content) === null ? typedLine(content) : null;
    api.updateContent(id, typed ? typed.content : content);
    if (typed) api.changeType(id, typed.type);
  };

  if (lines.length === 1) {
    const next = head + text + tail;
    writeFace(el, 'raw', next);
    placeCaret(el, head.length + text.length);
    oneStep(api, () => storeFirst(next));
    return true;
  }

  // The first line goes in as typed at the caret, then the block splits after it as at Enter.
  const { head: first, tail: after } = splitInline(head + lines[0] + tail, head.length + lines[0].length);
  // The element keeps the focus until the store moves it: it must hold its part already.
  writeFace(el, 'raw', first);
  let lastId = id;
  let lastType: BlockType = block.type;
  let caret = 0;
  oneStep(api, () => {
    storeFirst(first);
    const rest = lines.slice(1);
    rest.forEach((line, i) => {
      const isLast = i === rest.length - 1;
      let type: BlockType = LIST_TYPES.has(block.type) ? block.type : 'p';
      let content = line;
      const typed = type === 'p' ? typedLine(line) : null;
      if (typed) ({ type, content } = typed);
      let newId: string;
      if (i === 0 && block.type === 'toggle' && !block.collapsed) newId = api.insertAsFirstChild(id, type);
      else newId = api.insertAfter(lastId, type);
      caret = content.length;
      if (isLast && type !== 'divider') content += after;
      if (content !== '') api.updateContent(newId, content);
      lastId = newId;
      lastType = type;
    });
    // A divider holds no text: what followed the caret goes into a paragraph after it.
    if (after !== '' && lastType === 'divider') {
      lastId = api.insertAfter(lastId, 'p');
      api.updateContent(lastId, after);
      caret = 0;
    }
  });
  correctCaretNextFrame(lastId, caret);
  return true;
}
