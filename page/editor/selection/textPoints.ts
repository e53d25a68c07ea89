// Places in the document's shown text that do not depend on the page: a block
// id and an offset into the text its element shows. A selection between two
// of them survives its rows being taken out of the page, and its text is read
// from the stored blocks between, built or not.
import type { Block } from '../model/block';
import { visibleBlocks } from '../model/blockTree';
import { parseInline } from '../inline/parseInline';
import { inlineView, viewText } from '../inline/inlineView';
import { shownText } from '../surface/useEditableSurface';
import { blockOf } from './blockMarkup';
import { withScratchRange } from './scratchRange';

export interface TextPoint {
  blockId: string;
  offset: number;
}

/** The part of a block element that shows its own text: not a bullet, nor a toggle's children. */
export function ownPart(block: Element): Element {
  if (block.classList.contains('block--toggle')) return block.querySelector('.block__toggle-title') ?? block;
  return block.querySelector(':scope > .block__text') ?? block;
}

function idOf(block: Element): string | null {
  return block.closest('[data-block-id]')?.getAttribute('data-block-id') ?? null;
}

/** The built block element of a block id, or null. */
export function blockElement(id: string): Element | null {
  return document.querySelector(`.editor [data-block-id="${CSS.escape(id)}"] .block`);
}

/** The text point of a DOM position inside a block; null outside blocks. */
export function pointAt(node: Node, offset: number): TextPoint | null {
  const block = blockOf(node);
  const blockId = block && idOf(block);
  if (!block || !blockId) return null;
  const own = ownPart(block);
  if (!own.contains(node)) {
    const after = own.compareDocumentPosition(node) & Node.DOCUMENT_POSITION_FOLLOWING;
    return { blockId, offset: after ? (own.textContent ?? '').length : 0 };
  }
  return {
    blockId,
    offset: withScratchRange((range) => {
      range.setStart(own, 0);
      range.setEnd(node, offset);
      return range.toString().length;
    }),
  };
}

/** The DOM position of a text point in its built block; null when the block is not built. */
export function domPoint(point: TextPoint): { node: Node; offset: number } | null {
  const block = blockElement(point.blockId);
  if (!block) return null;
  const own = ownPart(block);
  const walker = document.createTreeWalker(own, NodeFilter.SHOW_TEXT);
  let left = point.offset;
  let last: Text | null = null;
  for (let n = walker.nextNode() as Text | null; n; n = walker.nextNode() as Text | null) {
    if (left <= n.length) return { node: n, offset: left };
    left -= n.length;
    last = n;
  }
  return last ? { node: last, offset: last.length } : { node: own, offset: own.childNodes.length };
}

/** The text a block shows: read from its element when built, else from its stored content. */
export function blockShownText(block: Block): string {
  const el = blockElement(block.id);
  if (el) return ownPart(el).textContent ?? '';
  if (block.type === 'code') return block.content;
  if (block.type === 'divider') return '';
  if (block.type === 'table') return (block.rows ?? []).flat().join('');
  return viewText(inlineView(parseInline(shownText(block))));
}

/** Positions of the shown blocks, in the order the page shows them. */
export function shownOrder(blocks: Block[]): { list: Block[]; index: Map<string, number> } {
  const list = visibleBlocks(blocks);
  return { list, index: new Map(list.map((b, i) => [b.id, i])) };
}

export interface TextSpan {
  first: TextPoint;
  last: TextPoint;
  firstIndex: number;
  lastIndex: number;
}

/** The two points in document order; null when either block is gone. */
export function spanOf(a: TextPoint, b: TextPoint, order: ReturnType<typeof shownOrder>): TextSpan | null {
  const ia = order.index.get(a.blockId);
  const ib = order.index.get(b.blockId);
  if (ia === undefined || ib === undefined) return null;
  const aFirst = ia < ib || (ia === ib && a.offset <= b.offset);
  return aFirst ? { first: a, last: b, firstIndex: ia, lastIndex: ib } : { first: b, last: a, firstIndex: ib, lastIndex: ia };
}

/** The shown text between the span's ends, a line break between blocks. */
export function spanText(span: TextSpan, order: ReturnType<typeof shownOrder>): string {
  const parts: string[] = [];
  for (let i = span.firstIndex; i <= span.lastIndex; i++) {
    const text = blockShownText(order.list[i]);
    const from = i === span.firstIndex ? span.first.offset : 0;
    const to = i === span.lastIndex ? span.last.offset : text.length;
    parts.push(text.slice(from, to));
  }
  return parts.join('\n');
}

/** Ranges over the built parts of the span, one per block (WebKit paints a range across editables only in the first). */
export function builtRanges(span: TextSpan, order: ReturnType<typeof shownOrder>): Range[] {
  const out: Range[] = [];
  for (const block of document.querySelectorAll('.editor .block')) {
    const id = idOf(block);
    const i = id ? order.index.get(id) : undefined;
    if (i === undefined || i < span.firstIndex || i > span.lastIndex) continue;
    const own = ownPart(block);
    const part = document.createRange();
    part.selectNodeContents(own);
    const start = i === span.firstIndex ? domPoint(span.first) : null;
    const end = i === span.lastIndex ? domPoint(span.last) : null;
    if (start) part.setStart(start.node, start.offset);
    if (end) part.setEnd(end.node, end.offset);
    if (!part.collapsed) out.push(part);
  }
  return out;
}
