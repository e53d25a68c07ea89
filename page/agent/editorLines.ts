// Where each block stands in the markdown the writer produces, so that the
// selection's line numbers are the lines an agent finds in the saved file.
import type { Block } from '../editor/model/block';
import type { SourceLines } from '../editor/markdown/markdownReader';
import { blockMarkdown } from '../editor/markdown/markdownWriter';

export interface BlockLines {
  /** First and last line of the block's markdown (1-based). */
  first: number;
  last: number;
  /** The line of the block's own text: a code block's first code line, a toggle's summary. */
  text: number;
  type: Block['type'];
}

function lineCount(text: string): number {
  let n = 1;
  for (let i = text.indexOf('\n'); i >= 0; i = text.indexOf('\n', i + 1)) n++;
  return n;
}

// Kept by block object (blocks are never changed in place): a report after a
// keystroke counts the lines of the changed block only.
const lineCounts = new WeakMap<Block, number>();

function blockLineCount(block: Block): number {
  let n = lineCounts.get(block);
  if (n === undefined) {
    n = lineCount(blockMarkdown(block));
    lineCounts.set(block, n);
  }
  return n;
}

// `want`: only these ids, and the walk ends once all are found.
function mapList(list: Block[], start: number, out: Map<string, BlockLines>, want: ReadonlySet<string> | null): boolean {
  let line = start;
  for (const block of list) {
    const lines = blockLineCount(block);
    if (want === null || want.has(block.id)) {
      const text = block.type === 'code' || block.type === 'toggle' ? line + 1 : line;
      out.set(block.id, { first: line, last: line + lines - 1, text, type: block.type });
      if (want !== null && out.size === want.size) return true;
    }
    // A toggle: opening tag, summary, blank line, then its children.
    if (block.type === 'toggle' && block.children && block.children.length > 0 && mapList(block.children, line + 3, out, want))
      return true;
    line += lines + 1;
  }
  return false;
}

export function blockLineMap(blocks: Block[]): Map<string, BlockLines> {
  const out = new Map<string, BlockLines>();
  mapList(blocks, 1, out, null);
  return out;
}

/** blockLineMap for the given ids only (those found), without a map of the whole document. */
export function linesOfBlocks(blocks: Block[], ids: readonly string[]): Map<string, BlockLines> {
  const out = new Map<string, BlockLines>();
  if (ids.length > 0) mapList(blocks, 1, out, new Set(ids));
  return out;
}

/**
 * The lines of the given blocks in the file as it was read; null unless every
 * one of them was read from a line of its own there.
 */
export function fileLinesOfBlocks(
  blocks: Block[],
  ids: readonly string[],
  read: ReadonlyMap<string, SourceLines>,
): Map<string, BlockLines> | null {
  const out = new Map<string, BlockLines>();
  for (const id of ids) {
    const lines = read.get(id);
    const block = lines && blocks.find((b) => b.id === id);
    if (!lines || !block) return null;
    out.set(id, {
      first: lines.first,
      last: lines.last,
      text: block.type === 'code' ? lines.first + 1 : lines.first,
      type: block.type,
    });
  }
  return out;
}

/** A place in a block: which line of its text, and for a table which row. */
export interface BlockPoint {
  blockId: string;
  line: number;
  row: number | null;
  /** The block's end (a range that stops where the next block begins). */
  atEnd?: boolean;
}

function lineOf(lines: BlockLines, point: BlockPoint): number {
  let line: number;
  if (point.atEnd) {
    line = lines.last;
  } else if (lines.type === 'table') {
    // Header row, then the alignment row, then the other rows.
    line = point.row === null ? lines.first : lines.first + (point.row === 0 ? 0 : point.row + 1);
  } else {
    line = lines.text + point.line;
  }
  return Math.min(Math.max(line, lines.first), lines.last);
}

export interface SelectionLines {
  start: number;
  end: number;
  count: number;
}

export function selectionLines(
  map: Map<string, BlockLines>,
  start: BlockPoint | null,
  end: BlockPoint | null,
): SelectionLines | null {
  const a = start && map.get(start.blockId);
  const b = end && map.get(end.blockId);
  if (!a || !b || !start || !end) return null;
  let first = lineOf(a, start);
  let last = lineOf(b, end);
  if (last < first) [first, last] = [last, first];
  return { start: first, end: last, count: last - first + 1 };
}
