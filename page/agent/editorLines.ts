// Where each block stands in the document's text as the writer produces it
// (the file's own lines for every block not touched), so that the
// selection's line numbers are the lines an agent finds in the saved file.
import type { Block } from '../editor/model/block';
import type { DocumentSource } from '../editor/markdown/documentSource';
import { placeBlocks, type BlockDocument } from '../editor/markdown/documentWriter';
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

// The line of a block's own text, counted from its first line: a fence or a
// toggle's opening tag comes before it.
function textOffset(block: Block, written: string): number {
  if (block.type === 'code') return 1;
  if (block.type !== 'toggle') return 0;
  const lines = written.split('\n');
  const summary = lines.findIndex((line) => line.trim().startsWith('<summary>'));
  return summary > 0 ? summary : 0;
}

// Children of a toggle in the writer's form, from `start` on. `want`: only
// these ids, and the walk ends once all are found.
function mapWritten(list: Block[], start: number, out: Map<string, BlockLines>, want: ReadonlySet<string> | null): boolean {
  let line = start;
  for (const block of list) {
    const lines = blockLineCount(block);
    if (want === null || want.has(block.id)) {
      const text = block.type === 'code' || block.type === 'toggle' ? line + 1 : line;
      out.set(block.id, { first: line, last: line + lines - 1, text, type: block.type });
      if (want !== null && out.size === want.size) return true;
    }
    // A toggle: opening tag, summary, blank line, then its children.
    if (block.type === 'toggle' && block.children && block.children.length > 0 && mapWritten(block.children, line + 3, out, want))
      return true;
    line += lines + 1;
  }
  return false;
}

// Children of a toggle written as the file's own text: where the reader found them, moved with the toggle.
function mapRead(
  toggle: Block,
  shift: number,
  range: { first: number; last: number },
  source: DocumentSource,
  out: Map<string, BlockLines>,
  want: ReadonlySet<string> | null,
): boolean {
  const stack = [...(toggle.children ?? [])];
  while (stack.length > 0) {
    const block = stack.pop()!;
    if (want === null || want.has(block.id)) {
      const read = source.innerLines.get(block.id);
      const first = read ? read.first + shift : range.first;
      const last = read ? read.last + shift : range.last;
      const text = block.type === 'code' || block.type === 'toggle' ? Math.min(first + 1, last) : first;
      out.set(block.id, { first, last, text, type: block.type });
      if (want !== null && out.size === want.size) return true;
    }
    if (block.children) stack.push(...block.children);
  }
  return false;
}

function mapDocument(doc: BlockDocument, out: Map<string, BlockLines>, want: ReadonlySet<string> | null): void {
  placeBlocks(doc, ({ block, first, last, text, fromFile }) => {
    if (want === null || want.has(block.id)) {
      out.set(block.id, { first, last, text: first + textOffset(block, text), type: block.type });
      if (want !== null && out.size === want.size) return true;
    }
    if (block.type !== 'toggle' || !block.children || block.children.length === 0) return false;
    const entry = fromFile && doc.source ? doc.source.byId.get(block.id) : undefined;
    if (entry && doc.source) return mapRead(block, first - entry.lines.first, { first, last }, doc.source, out, want);
    return mapWritten(block.children, first + 3, out, want);
  });
}

export function blockLineMap(doc: BlockDocument): Map<string, BlockLines> {
  const out = new Map<string, BlockLines>();
  mapDocument(doc, out, null);
  return out;
}

/** blockLineMap for the given ids only (those found), without a map of the whole document. */
export function linesOfBlocks(doc: BlockDocument, ids: readonly string[]): Map<string, BlockLines> {
  const out = new Map<string, BlockLines>();
  if (ids.length > 0) mapDocument(doc, out, new Set(ids));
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
