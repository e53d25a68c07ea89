// Markdown text → block list, line by line: every non-blank line is one block,
// except the lines that a toggle element, a table, a code fence or a multi-line
// blockquote element take together. Nothing here calls itself: a document of any
// nesting depth reads without growing the stack.
import { newBlock, type Block } from '../model/block';
import { bulletNeedsEscape, paragraphNeedsEscape, unescapeContent, unescapeQuoteLine } from './markerEscapes';
import {
  fenceOpener,
  isBlank,
  indentLevel,
  isTableLine,
  isTableSeparator,
  lineForm,
  parseAlignments,
  splitTableRow,
  type Fence,
} from './lineForms';

export { indentLevel, isTableLine, isTableSeparator, parseAlignments, splitTableRow };

export function markdownToBlocks(text: string): Block[] {
  const blocks = readBlocks(lineTable(text), true);
  return blocks.length > 0 ? blocks : [newBlock('p', '')];
}

/**
 * A text's lines as places in it, found in one walk: where each line starts and
 * where its content ends. With `crlf`, CR LF and LF end a line (a lone CR does
 * not); without, LF alone does.
 */
export interface LineTable {
  readonly text: string;
  readonly starts: Int32Array;
  readonly ends: Int32Array;
  /** How many lines end in CR LF. */
  readonly crlf: number;
}

export function lineTable(text: string, crlf = true): LineTable {
  // One walk, the places grown as lines come: a guess of one line per 32 characters.
  let size = Math.max(16, text.length >> 5);
  let starts: Int32Array = new Int32Array(size);
  let ends: Int32Array = new Int32Array(size);
  let crs = 0;
  let at = 0;
  let k = 0;
  for (let nl = text.indexOf('\n'); nl >= 0; nl = text.indexOf('\n', at)) {
    if (k + 1 === size) {
      size *= 2;
      starts = grown(starts, size);
      ends = grown(ends, size);
    }
    const cr = crlf && nl > at && text.charCodeAt(nl - 1) === 13;
    if (cr) crs++;
    starts[k] = at;
    ends[k] = cr ? nl - 1 : nl;
    at = nl + 1;
    k++;
  }
  starts[k] = at;
  ends[k] = text.length;
  // Cut to size: a reading keeps them as long as the document is open.
  return { text, starts: starts.slice(0, k + 1), ends: ends.slice(0, k + 1), crlf: crs };
}

function grown(places: Int32Array, size: number): Int32Array {
  const more = new Int32Array(size);
  more.set(places);
  return more;
}

/** The lines of the text a block was read from, 1-based, first to last. */
export interface SourceLines {
  first: number;
  last: number;
}

/**
 * Called for every block read, nested ones too: `depth` 0 for the top level,
 * `first` and `last` the 0-based lines of the text it was read from (blank
 * lines after it left out). It is called right after the block is made, before
 * any other block (those inside a toggle come after it).
 */
export type BlockExtent = (block: Block, depth: number, first: number, last: number) => void;

/** The blocks of the lines (which hold no LF), possibly none. */
export function parseLines(lines: readonly string[]): Block[] {
  return readBlocks(lineTable(lines.join('\n'), false), true);
}

/** The blocks of a text, possibly none. */
export function parseText(text: string): Block[] {
  return readBlocks(lineTable(text), true);
}

/** The blocks of a text's lines, possibly none, each reported with its lines. */
export function parseLineTable(table: LineTable, onBlock: BlockExtent): Block[] {
  return readBlocks(table, false, onBlock);
}

const OPEN_QUOTE = '<blockquote>';
const CLOSE_QUOTE = '</blockquote>';

// The lines being read: places in `text`, moved while toggles are read (the
// table's own arrays are copied before the first move unless `owned`).
interface Reading {
  readonly text: string;
  starts: Int32Array;
  ends: Int32Array;
  owned: boolean;
  /** The line of the text each place holds, made at the first move when lines are reported; null while none moved. */
  origin: Int32Array | null;
  readonly tracked: boolean;
  /** The line after the block just taken. */
  next: number;
}

function trimmedStart(text: string, from: number, to: number): number {
  while (from < to && isBlank(text.charCodeAt(from))) from++;
  return from;
}

function trimmedEnd(text: string, from: number, to: number): number {
  while (to > from && isBlank(text.charCodeAt(to - 1))) to--;
  return to;
}

function lineAt(r: Reading, i: number): string {
  return r.text.slice(r.starts[i], r.ends[i]);
}

function isBlankLine(r: Reading, i: number): boolean {
  return trimmedStart(r.text, r.starts[i], r.ends[i]) === r.ends[i];
}

// The line trimmed, or null when it is blank.
function trimmedLine(r: Reading, i: number): string | null {
  const end = trimmedEnd(r.text, r.starts[i], r.ends[i]);
  const start = trimmedStart(r.text, r.starts[i], end);
  return start === end ? null : r.text.slice(start, end);
}

// The line's trimmed text starts with `c`: worth making a string of.
function trimmedStartsWith(r: Reading, i: number, c: number): boolean {
  const start = trimmedStart(r.text, r.starts[i], r.ends[i]);
  return start < r.ends[i] && r.text.charCodeAt(start) === c;
}

// Places about to move: the table's arrays stay as they were, and each place
// starts out holding its own line.
function ownLines(r: Reading) {
  if (!r.owned) {
    r.starts = r.starts.slice();
    r.ends = r.ends.slice();
    r.owned = true;
  }
  if (r.tracked && !r.origin) {
    const origin = new Int32Array(r.starts.length);
    for (let k = 0; k < origin.length; k++) origin[k] = k;
    r.origin = origin;
  }
}

// A run of lines [lo, hi) read into `blocks`: the document, or the inner lines of a toggle.
interface Frame {
  lo: number;
  hi: number;
  pos: number;
  blocks: Block[];
  scan: number; // the scan that found this toggle's lines; -1 for the document
  depth: number;
}

// A toggle's inner lines are its own lines without its summary line, after the
// text that followed its opening tag. They are read in place: the lines'
// places are moved so that they form one run, which no outer reader looks
// at again. One scan finds the ends of a toggle and of every toggle inside it,
// so deep or unclosed nesting reads in one pass and without nested calls.
// `origin` follows the moves: the line of the text each place holds now.
// Lines are compared in place; only the text a block keeps is cut out.
function readBlocks(table: LineTable, owned: boolean, onBlock?: BlockExtent): Block[] {
  const r: Reading = {
    text: table.text,
    starts: table.starts,
    ends: table.ends,
    owned,
    origin: null,
    tracked: !!onBlock,
    next: 0,
  };
  const count = table.starts.length;
  // Made at the first toggle: most documents have none.
  const extents: { of: Extents | null } = { of: null };
  const root: Frame = { lo: 0, hi: count, pos: 0, blocks: [], scan: -1, depth: 0 };
  const frames: Frame[] = [root];
  // Blank lines after a block are not its own.
  const report = (block: Block, depth: number, from: number, next: number) => {
    if (!onBlock) return;
    let last = next - 1;
    while (last > from && isBlankLine(r, last)) last--;
    const origin = r.origin;
    last = Math.max(from, last);
    onBlock(block, depth, origin ? origin[from] : from, origin ? origin[last] : last);
  };
  const source = r.text;
  while (frames.length > 0) {
    const frame = frames[frames.length - 1];
    if (frame.pos >= frame.hi) {
      frames.pop();
      continue;
    }
    const i = frame.pos;
    const end = trimmedEnd(source, r.starts[i], r.ends[i]);
    const start = trimmedStart(source, r.starts[i], end);
    if (start === end) {
      frame.pos++;
      continue;
    }
    const text = source.slice(start, end);
    if (text.startsWith('<details')) {
      const inner = openToggle(r, frame, extents);
      report(frame.blocks[frame.blocks.length - 1], frame.depth, i, frame.pos);
      if (inner) frames.push(inner);
      continue;
    }
    const block = takeBlock(r, i, frame.hi, text);
    frame.blocks.push(block);
    frame.pos = r.next;
    report(block, frame.depth, i, r.next);
  }
  return root.blocks;
}

// `newBlock` copies what it is given, so `extra` may be passed on as it is.
// The indent is the line's own: spaces count 1, tabs 4, in whole levels of four.
function withIndent(r: Reading, i: number, extra?: Partial<Block>): Partial<Block> | undefined {
  let width = 0;
  for (let k = r.starts[i]; k < r.ends[i]; k++) {
    const c = r.text.charCodeAt(k);
    if (c === 32) width += 1;
    else if (c === 9) width += 4;
    else break;
  }
  const level = Math.floor(width / 4);
  return level >= 1 ? { ...extra, indent: level } : extra;
}

// The block whose first line is `i`, its trimmed text `text`; `r.next` becomes the line after it.
function takeBlock(r: Reading, i: number, hi: number, text: string): Block {
  const c = text.charCodeAt(0);
  if (c === 124 && isTableLine(text)) {
    const sep = nextNonBlank(r, i + 1, hi);
    if (sep < hi && isTableSeparator(lineAt(r, sep))) return takeTable(r, i, sep, hi);
  }
  if (c === 96) {
    const fence = fenceOpener(text);
    if (fence) return takeCode(r, i, hi, fence);
  }
  r.next = i + 1;
  const form = lineForm(text);
  switch (form.kind) {
    case 'divider':
      return newBlock('divider', '');
    case 'heading':
      return newBlock(`h${form.level}` as Block['type'], form.rest, withIndent(r, i));
    case 'todo':
      return newBlock('todo', form.rest, withIndent(r, i, { checked: form.checked }));
    case 'ul':
      return newBlock('ul', unescapeContent(form.rest, bulletNeedsEscape), withIndent(r, i));
    case 'ol':
      return newBlock('ol', form.rest, withIndent(r, i));
    case 'callout':
      return newBlock('callout', form.middle, withIndent(r, i));
    case 'quoteMark':
      return newBlock('toggle', form.rest, { children: [] });
    case 'paragraph':
      break;
  }
  if (text.startsWith(OPEN_QUOTE)) return takeQuote(r, i, hi, text);
  return newBlock('p', unescapeContent(text, paragraphNeedsEscape), withIndent(r, i));
}

function nextNonBlank(r: Reading, from: number, hi: number): number {
  let j = from;
  while (j < hi && isBlankLine(r, j)) j++;
  return j;
}

// ---- toggle element ----

const OPEN_ATTRIBUTE = /^<details\b[^>]*\bopen\b/;
const CLOSE_TOGGLE = '</details>';

interface OpeningLine {
  open: boolean;
  title: string | null;
  /** Where the text that stands as the first inner line lies in the reading's text; -1 when there is none. */
  innerStart: number;
  innerEnd: number;
  closed: boolean;
}

// Text after the opening tag on its own line: a summary there is the title,
// any other text the first inner line, and a closing tag at its end ends the element.
function readOpeningLine(r: Reading, i: number): OpeningLine {
  const text = r.text;
  const lineEnd = trimmedEnd(text, r.starts[i], r.ends[i]);
  const at = trimmedStart(text, r.starts[i], lineEnd);
  const opening = text.slice(at, lineEnd);
  const open = OPEN_ATTRIBUTE.test(opening);
  const gt = opening.indexOf('>');
  // The rest after the tag, as places in the text.
  let start = gt < 0 ? lineEnd : trimmedStart(text, at + gt + 1, lineEnd);
  let end = lineEnd;
  let closed = false;
  if (text.startsWith(CLOSE_TOGGLE, end - CLOSE_TOGGLE.length) && end - start >= CLOSE_TOGGLE.length) {
    const rest = text.slice(start, end);
    if (!rest.includes('<details')) {
      closed = true;
      end = trimmedEnd(text, start, end - CLOSE_TOGGLE.length);
    }
  }
  let title: string | null = null;
  if (text.startsWith('<summary>', start) && end - start >= '<summary>'.length) {
    const close = text.slice(start, end).indexOf('</summary>');
    if (close >= 0) {
      title = text.slice(start + '<summary>'.length, start + close);
      start = trimmedStart(text, start + close + '</summary>'.length, end);
    }
  }
  return start < end
    ? { open, title, innerStart: start, innerEnd: end, closed }
    : { open, title, innerStart: -1, innerEnd: -1, closed };
}

const NO_TITLE = -1;
const TITLED_ON_OPENING = -2;

// Per opening line: its summary line, its closing line (or the end of the lines
// it ran to) and the scan that found them.
class Extents {
  readonly scan: Int32Array;
  readonly title: Int32Array;
  readonly close: Int32Array;
  readonly closed: Uint8Array;
  private scans = 0;

  constructor(size: number) {
    this.scan = new Int32Array(size);
    this.title = new Int32Array(size);
    this.close = new Int32Array(size);
    this.closed = new Uint8Array(size);
  }

  // Walks the element opened at `start` up to `hi` once, for it and for every
  // element opened inside it: a "<details" line goes one level down, a
  // "</details>" line one level up, and code fences hide both. Only lines that
  // start with "<" or "`" can do any of that.
  find(r: Reading, start: number, titled: boolean, hi: number): number {
    const id = ++this.scans;
    const open: number[] = [];
    const begin = (at: number, hasTitle: boolean) => {
      this.scan[at] = id;
      this.title[at] = hasTitle ? TITLED_ON_OPENING : NO_TITLE;
      open.push(at);
    };
    begin(start, titled);
    let fence: Fence | null = null;
    for (let j = start + 1; j < hi && open.length > 0; j++) {
      if (fence) {
        if (closesFence(r, j, fence)) fence = null;
        continue;
      }
      if (trimmedStartsWith(r, j, 96)) {
        fence = fenceOpener(trimmedLine(r, j) as string);
        continue;
      }
      if (!trimmedStartsWith(r, j, 60)) continue;
      const t = trimmedLine(r, j) as string;
      if (t.startsWith('<details')) {
        const opening = readOpeningLine(r, j);
        if (!opening.closed) begin(j, opening.title !== null);
        continue;
      }
      if (t === CLOSE_TOGGLE) {
        const at = open.pop() as number;
        this.close[at] = j;
        this.closed[at] = 1;
        continue;
      }
      const top = open[open.length - 1];
      if (this.title[top] === NO_TITLE && t.length >= 19 && t.startsWith('<summary>') && t.endsWith('</summary>')) {
        this.title[top] = j;
      }
    }
    for (const at of open) {
      this.close[at] = hi;
      this.closed[at] = 0;
    }
    return id;
  }

  // The line at `from` moves to `from + 1`, with what was found for it.
  shiftUp(from: number) {
    const to = from + 1;
    this.scan[to] = this.scan[from];
    this.title[to] = this.title[from] >= 0 ? this.title[from] + 1 : this.title[from];
    this.close[to] = this.close[from] + 1;
    this.closed[to] = this.closed[from];
  }
}

// Adds the toggle opened at frame.pos to the frame and answers the frame of its inner lines.
function openToggle(r: Reading, frame: Frame, made: { of: Extents | null }): Frame | null {
  const extents = (made.of ??= new Extents(r.starts.length));
  const start = frame.pos;
  const opening = readOpeningLine(r, start);
  let title = opening.title;
  let lo = start + 1;
  let hi = lo;
  let scan = -1;
  if (opening.closed) {
    frame.pos = start + 1;
  } else {
    // Found by the scan of the element around it, or walked now.
    scan =
      frame.scan >= 0 && extents.scan[start] === frame.scan
        ? frame.scan
        : extents.find(r, start, opening.title !== null, frame.hi);
    const close = extents.close[start];
    const closed = extents.closed[start] === 1;
    hi = close;
    frame.pos = closed ? close + 1 : close;
    const summary = extents.title[start];
    if (summary >= 0) {
      title = (trimmedLine(r, summary) as string).slice('<summary>'.length, -'</summary>'.length);
      // The summary line leaves the inner lines: the lines above it move down one.
      ownLines(r);
      for (let j = summary - 1; j >= start + 1; j--) {
        r.starts[j + 1] = r.starts[j];
        r.ends[j + 1] = r.ends[j];
        if (r.origin) r.origin[j + 1] = r.origin[j];
        extents.shiftUp(j);
      }
      lo = start + 2;
    }
  }
  if (opening.innerStart >= 0) {
    lo -= 1;
    ownLines(r);
    r.starts[lo] = opening.innerStart;
    r.ends[lo] = opening.innerEnd;
    if (r.origin) r.origin[lo] = start;
    extents.scan[lo] = 0;
  }
  const block = newBlock('toggle', title ?? '', { children: [], collapsed: !opening.open });
  frame.blocks.push(block);
  if (lo >= hi) return null;
  return { lo, hi, pos: lo, blocks: block.children as Block[], scan, depth: frame.depth + 1 };
}

// ---- table ----

function takeTable(r: Reading, start: number, sep: number, hi: number): Block {
  const rows: string[][] = [splitTableRow(lineAt(r, start))];
  const align = parseAlignments(lineAt(r, sep));
  let j = sep + 1;
  while (j < hi) {
    const t = trimmedLine(r, j);
    if (t === null) {
      const m = nextNonBlank(r, j, hi);
      if (m < hi) {
        const line = lineAt(r, m);
        if (isTableLine(line) && !isTableSeparator(line) && !startsTable(r, m, hi)) {
          j = m;
          continue;
        }
      }
      break;
    }
    if (!isTableLine(t)) break;
    rows.push(splitTableRow(t));
    j++;
  }
  r.next = j;
  return newBlock('table', '', { rows, align });
}

// A table line followed by an alignment row is the header of a new table.
function startsTable(r: Reading, at: number, hi: number): boolean {
  const sep = nextNonBlank(r, at + 1, hi);
  return sep < hi && isTableSeparator(lineAt(r, sep));
}

// ---- code fence ----

// The line is the fence's backticks alone (blanks around them aside).
function closesFence(r: Reading, j: number, fence: Fence): boolean {
  const end = trimmedEnd(r.text, r.starts[j], r.ends[j]);
  const start = trimmedStart(r.text, r.starts[j], end);
  if (end - start !== fence.length) return false;
  for (let k = start; k < end; k++) if (r.text.charCodeAt(k) !== 96) return false;
  return true;
}

// The lines [from, to) joined by LF: one cut of the text when they lie there so.
function joinedLines(r: Reading, from: number, to: number): string {
  if (from >= to) return '';
  let whole = true;
  for (let k = from; k + 1 < to && whole; k++) whole = r.starts[k + 1] === r.ends[k] + 1 && r.text.charCodeAt(r.ends[k]) === 10;
  if (whole) return r.text.slice(r.starts[from], r.ends[to - 1]);
  const parts: string[] = [];
  for (let k = from; k < to; k++) parts.push(lineAt(r, k));
  return parts.join('\n');
}

function takeCode(r: Reading, start: number, hi: number, fence: Fence): Block {
  let j = start + 1;
  while (j < hi && !closesFence(r, j, fence)) j++;
  const body = joinedLines(r, start + 1, j);
  r.next = j < hi ? j + 1 : j;
  const extra: Partial<Block> = fence.info !== '' ? { lang: fence.info } : {};
  return newBlock('code', body, extra);
}

// ---- blockquote element ----

function takeQuote(r: Reading, start: number, hi: number, text: string): Block {
  if (text.length >= OPEN_QUOTE.length + CLOSE_QUOTE.length && text.endsWith(CLOSE_QUOTE)) {
    const content = text.slice(OPEN_QUOTE.length, -CLOSE_QUOTE.length);
    r.next = start + 1;
    return newBlock('quote', content, withIndent(r, start));
  }
  // Blanks at the end of the opening line belong to the quote's first line.
  const parts = [unescapeQuoteLine(lineAt(r, start).trimStart().slice(OPEN_QUOTE.length), false, true)];
  let depth = 1;
  let j = start + 1;
  for (; j < hi; j++) {
    const raw = lineAt(r, j);
    const t = raw.trim();
    if (t.startsWith(OPEN_QUOTE)) depth++;
    if (t.endsWith(CLOSE_QUOTE)) depth--;
    if (depth === 0) {
      // Leading blanks of the closing line are the quote's own text.
      parts.push(unescapeQuoteLine(raw.trimEnd().slice(0, -CLOSE_QUOTE.length), true, false));
      j++;
      break;
    }
    parts.push(unescapeQuoteLine(raw, true, true));
  }
  r.next = j;
  return newBlock('quote', parts.join('\n').trim(), withIndent(r, start));
}
