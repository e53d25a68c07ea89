// The markdown of the page's selection, as copy and cut put it on the
// clipboard. Inside one editable element: the selected part of its inline
// markdown, markup kept balanced and links and images whole (on the source
// face, exactly the characters seen). Across blocks: the selected blocks as
// the document writer writes them (the file's own text where untouched), the
// first and the last cut to the selection.
import { INLINE_LINE_TYPES, type Block } from '../model/block';
import { flattenBlocks, findBlock } from '../model/blockTree';
import { blockTextElement } from '../surface/caret';
import { sourceOffsetAt, surfaceElementOf, surfaceOf } from '../surface/editingSurface';
import { sourceOnScreen } from '../surface/blockWriter';
import type { DocumentSource } from '../markdown/documentSource';
import { fragmentText } from '../markdown/documentWriter';
import { crossSelection } from './crossSelection';
import { inlineSlice } from '../inline/inlineSlice';
import { parseInline } from '../inline/parseInline';
import { inlineView, sourceAtShown as viewSourceAt } from '../inline/inlineView';
import { shownText } from '../surface/useEditableSurface';

export interface InlineSelection {
  kind: 'inline';
  el: HTMLElement;
  /** Source offsets of the selected range in the element's markdown. */
  from: number;
  to: number;
  /** The element shows its markdown as text: exactly the selected characters count. */
  literal: boolean;
  markdown: string;
}

export interface BlocksSelection {
  kind: 'blocks';
  /** The selected blocks in document order, the first and the last partly. */
  ids: string[];
  /** Offset in the first block's content where the selection starts, and in the last where it ends. */
  from: number;
  to: number;
  markdown: string;
}

const rowId = (node: Node): string | null => {
  const el = node.nodeType === Node.ELEMENT_NODE ? (node as Element) : node.parentElement;
  return el?.closest('[data-block-id]')?.getAttribute('data-block-id') ?? null;
};

function elementSource(el: HTMLElement): string {
  const surface = surfaceOf(el)!;
  return surface.state === 'rendered' ? surface.source() : (el.textContent ?? '');
}

/** Source offset of a DOM point relative to a block's text element; `outside` when it is not in it. */
function offsetIn(el: HTMLElement | null, node: Node, offset: number, outside: number): number {
  return el && el.contains(node) ? sourceOffsetAt(el, node, offset) : outside;
}

function cutText(block: Block, from: number, to: number, literal: boolean): string {
  if (block.type === 'code' || literal) return block.content.slice(from, to);
  return inlineSlice(block.content, from, to);
}

// The selected blocks as a tree: a block's children in the range stay its children.
function pick(list: Block[], inRange: Set<string>, replace: Map<string, Block>): Block[] {
  const out: Block[] = [];
  for (const block of list) {
    const kids = block.children && block.children.length > 0 ? pick(block.children, inRange, replace) : undefined;
    if (inRange.has(block.id)) {
      const own = replace.get(block.id) ?? block;
      out.push(kids ? { ...own, children: kids } : own);
    } else if (kids) out.push(...kids);
  }
  return out;
}

function selectedRange(): Range | null {
  const sel = window.getSelection();
  return sel && sel.rangeCount > 0 && !sel.isCollapsed ? sel.getRangeAt(0) : null;
}

// The source offset of a place in a block's shown text: read off its element
// when the row is built, else off the parse of its stored text.
function sourceAtShown(block: Block, offset: number): number {
  const el = blockTextElement(block.id);
  if (el) {
    const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
    let left = offset;
    let last: Text | null = null;
    for (let n = walker.nextNode() as Text | null; n; n = walker.nextNode() as Text | null) {
      if (left <= n.length) return sourceOffsetAt(el, n, left);
      left -= n.length;
      last = n;
    }
    return last ? sourceOffsetAt(el, last, last.length) : 0;
  }
  if (block.type === 'code') return Math.min(offset, block.content.length);
  const shown = shownText(block);
  const prefix = block.content.length - shown.length;
  return prefix + viewSourceAt(inlineView(parseInline(shown)), offset);
}

/** The selection (the page's own across blocks, else the browser's) and its markdown; null without one. */
export function selectionMarkdown(
  blocks: Block[],
  source: DocumentSource | null = null,
): InlineSelection | BlocksSelection | null {
  const cross = crossSelection();
  if (cross) {
    const flat = flattenBlocks(blocks);
    const first = flat.find((b) => b.id === cross.first.blockId);
    const last = flat.find((b) => b.id === cross.last.blockId);
    if (!first || !last) return null;
    return blocksMarkdown(
      blocks,
      source,
      flat,
      first.id,
      last.id,
      sourceAtShown(first, cross.first.offset),
      sourceAtShown(last, cross.last.offset),
    );
  }
  const range = selectedRange();
  if (!range || range.collapsed) return null;
  const startEl = surfaceElementOf(range.startContainer);
  const endEl = surfaceElementOf(range.endContainer);
  if (startEl && startEl === endEl) {
    const from = sourceOffsetAt(startEl, range.startContainer, range.startOffset);
    const to = sourceOffsetAt(startEl, range.endContainer, range.endOffset);
    const surface = surfaceOf(startEl)!;
    const literal = surface.literal || sourceOnScreen(startEl);
    const source = elementSource(startEl);
    const markdown = literal ? source.slice(from, to) : inlineSlice(source, from, to);
    return { kind: 'inline', el: startEl, from, to, literal, markdown };
  }

  const firstId = rowId(range.startContainer);
  const lastId = rowId(range.endContainer);
  // Inside one block but in no text element of it (a toggle's title): the browser's own copy.
  if (!firstId || !lastId || (firstId === lastId && (!startEl || !endEl))) return null;
  const flat = flattenBlocks(blocks);
  const firstEl = blockTextElement(firstId);
  const lastEl = blockTextElement(lastId);
  const lastBlock = flat.find((b) => b.id === lastId);
  const from = offsetIn(firstEl, range.startContainer, range.startOffset, 0);
  const to = offsetIn(lastEl, range.endContainer, range.endOffset, lastBlock?.content.length ?? 0);
  return blocksMarkdown(blocks, source, flat, firstId, lastId, from, to);
}

// The blocks from the first to the last as the writer writes them, the first
// cut from `from` and the last up to `to` (source offsets).
function blocksMarkdown(
  blocks: Block[],
  source: DocumentSource | null,
  flat: Block[],
  firstId: string,
  lastId: string,
  from: number,
  to: number,
): BlocksSelection | null {
  const i = flat.findIndex((b) => b.id === firstId);
  let j = flat.findIndex((b) => b.id === lastId);
  if (i < 0 || j < i) return null;
  // Nothing of the last block selected but the line break before it: the
  // selection ends with the block before, and a cut leaves the last one whole.
  const endsBefore = j > i && to === 0 && INLINE_LINE_TYPES.has(flat[j].type) && INLINE_LINE_TYPES.has(flat[j - 1].type);
  if (endsBefore) {
    j--;
    to = flat[j].content.length;
  }
  const ids = flat.slice(i, j + 1).map((b) => b.id);
  const first = flat[i];
  const last = flat[j];
  const firstEl = blockTextElement(first.id);
  const lastEl = blockTextElement(last.id);
  const shown = (el: HTMLElement | null) => !!el && sourceOnScreen(el);
  const replace = new Map<string, Block>();
  if (i === j && !endsBefore) {
    // One block whose parts were selected (cells of a table): the whole block.
  } else {
    if (from > 0 && first.type !== 'table') {
      const text = cutText(first, from, first.content.length, shown(firstEl));
      // A block whose start is not selected gives its text, without its form.
      const type = INLINE_LINE_TYPES.has(first.type) ? 'p' : first.type;
      replace.set(first.id, {
        ...first,
        type,
        content: text,
        indent: undefined,
        checked: type === 'todo' ? first.checked : undefined,
      });
    }
    if (to === 0 && INLINE_LINE_TYPES.has(last.type)) {
      // Nothing of it selected but the line break before it.
      replace.set(last.id, { id: last.id, type: 'p', content: '' });
    } else if (last.type !== 'table' && to < last.content.length) {
      replace.set(last.id, { ...last, content: cutText(last, 0, to, shown(lastEl)) });
    }
  }
  const markdown = fragmentText(pick(blocks, new Set(ids), replace), source);
  return { kind: 'blocks', ids, from, to, markdown };
}

/** Whether every child of a block in `ids` (but the first) is in `ids` too: cutting them loses nothing else. */
export function cutsWholeBlocks(blocks: Block[], ids: string[]): boolean {
  const inRange = new Set(ids);
  for (const id of ids.slice(1)) {
    const loc = findBlock(blocks, id);
    const block = loc?.container[loc.index];
    for (const child of block?.children ?? []) if (!inRange.has(child.id)) return false;
  }
  return true;
}
