// Where in a block's text a DOM position or a text point lies, as the agent
// is told it: the block's id, its line, and its table row.
import type { Block } from '../editor/model/block';
import { visibleBlocks } from '../editor/model/blockTree';
import { elementOf } from '../editor/selection/blockMarkup';
import { blockShownText, type TextPoint } from '../editor/selection/textPoints';
import type { BlockPoint } from './editorLines';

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

/** The agent's view of a text point: the line of the block's text it lies on. */
export function blockPointOf(point: TextPoint, block: Block | undefined): BlockPoint {
  const text = block ? blockShownText(block).slice(0, point.offset) : '';
  let line = 0;
  for (let i = text.indexOf('\n'); i >= 0; i = text.indexOf('\n', i + 1)) line++;
  return { blockId: point.blockId, line, row: null };
}
