// Reading the block editor's markup: block elements (".editor .block"),
// their ids, and where in a block's text a DOM position lies.
import type { Block } from '../editor/model/block';
import { visibleBlocks } from '../editor/model/blockTree';
import type { BlockPoint } from './editorLines';

export const BLOCK_SELECTOR = '.editor .block';

export function elementOf(node: Node | null | undefined): Element | null {
  if (!node) return null;
  return node.nodeType === Node.ELEMENT_NODE ? (node as Element) : node.parentElement;
}

export function insideEditor(node: Node | null | undefined): boolean {
  return !!elementOf(node)?.closest('.editor');
}

/** The nearest block element at or above the node, inside an editor. */
export function blockOf(node: Node | null | undefined): Element | null {
  const block = elementOf(node)?.closest('.block') ?? null;
  return block && block.matches(BLOCK_SELECTOR) ? block : null;
}

export function blockList(): Element[] {
  return Array.from(document.querySelectorAll(BLOCK_SELECTOR));
}

function blockIdOf(block: Element, list: Element[], blocks: Block[]): string | null {
  const own = block.getAttribute('data-block-id') ?? block.closest('[data-block-id]')?.getAttribute('data-block-id');
  if (own) return own;
  // Without ids, the rendered blocks stand in the order of the visible blocks.
  const index = list.indexOf(block);
  return index >= 0 ? (visibleBlocks(blocks)[index]?.id ?? null) : null;
}

function countLineBreaks(range: Range): number {
  let n = 0;
  const text = range.toString();
  for (let i = text.indexOf('\n'); i >= 0; i = text.indexOf('\n', i + 1)) n++;
  return n + range.cloneContents().querySelectorAll('br').length;
}

/** Where (node, offset) lies in the block's text: its line, and its table row. */
export function pointIn(
  block: Element,
  node: Node,
  offset: number,
  list: Element[],
  blocks: Block[],
  atEnd = false,
): BlockPoint | null {
  const blockId = blockIdOf(block, list, blocks);
  if (!blockId) return null;
  const row = elementOf(node)?.closest('tr');
  const rows = row && block.contains(row) ? Array.from(block.querySelectorAll('tr')) : [];
  let line = 0;
  const text = block.querySelector('.block__text') ?? block;
  if (!atEnd && text.contains(node)) {
    try {
      const range = document.createRange();
      range.setStart(text, 0);
      range.setEnd(node, offset);
      line = countLineBreaks(range);
    } catch {
      line = 0;
    }
  }
  return { blockId, line, row: row ? rows.indexOf(row) : null, atEnd };
}
