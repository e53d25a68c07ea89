// Markdown text → block list, line by line: every non-blank line is one block,
// except the lines that a toggle element, a table, a code fence or a multi-line
// blockquote element take together. Nothing here calls itself: a document of any
// nesting depth reads without growing the stack.
import { newBlock, type Block } from '../model/block';
import { bulletNeedsEscape, paragraphNeedsEscape, unescapeContent, unescapeQuoteLine } from './markerEscapes';
import {
  closesFence,
  fenceOpener,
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
  const blocks = readBlocks(splitLines(text));
  return blocks.length > 0 ? blocks : [newBlock('p', '')];
}

/** The lines of a text as the reader takes them: CR LF and LF end a line, a lone CR does not. */
export function splitLines(text: string): string[] {
  return text.replace(/\r\n/g, '\n').split('\n');
}

/** The lines of the text a block was read from, 1-based, first to last. */
export interface SourceLines {
  first: number;
  last: number;
}

/**
 * Called for every block read, nested ones too: `depth` 0 for the top level,
 * `first` and `last` the 0-based lines of the text it was read from (blank
 * lines after it left out).
 */
export type BlockExtent = (block: Block, depth: number, first: number, last: number) => void;

/** The blocks of the lines, possibly none. */
export function parseLines(lines: string[], onBlock?: BlockExtent): Block[] {
  return readBlocks(lines.slice(), onBlock);
}

/** `parseLines` on lines the caller gives up: the reader moves them while it reads toggles. */
export function parseOwnLines(lines: string[], onBlock?: BlockExtent): Block[] {
  return readBlocks(lines, onBlock);
}

const OPEN_QUOTE = '<blockquote>';
const CLOSE_QUOTE = '</blockquote>';

interface Taken {
  block: Block;
  next: number;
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
// text that followed its opening tag. They are read in place: the lines of the
// shared array are moved so that they form one run, which no outer reader looks
// at again. One scan finds the ends of a toggle and of every toggle inside it,
// so deep or unclosed nesting reads in one pass and without nested calls.
// `origin` follows the moves: the line of the text each place holds now.
function readBlocks(lines: string[], onBlock?: BlockExtent): Block[] {
  // Made at the first toggle: most documents have none.
  const extents: { of: Extents | null } = { of: null };
  let origin: Int32Array | null = null;
  if (onBlock) {
    origin = new Int32Array(lines.length);
    for (let k = 0; k < lines.length; k++) origin[k] = k;
  }
  const root: Frame = { lo: 0, hi: lines.length, pos: 0, blocks: [], scan: -1, depth: 0 };
  const frames: Frame[] = [root];
  // Blank lines after a block are not its own.
  const report = (block: Block, depth: number, from: number, next: number) => {
    if (!onBlock || !origin) return;
    let last = next - 1;
    while (last > from && lines[last].trim() === '') last--;
    onBlock(block, depth, origin[from], origin[Math.max(from, last)]);
  };
  while (frames.length > 0) {
    const frame = frames[frames.length - 1];
    if (frame.pos >= frame.hi) {
      frames.pop();
      continue;
    }
    const i = frame.pos;
    const line = lines[i].trimEnd();
    const text = line.trimStart();
    if (text === '') {
      frame.pos++;
      continue;
    }
    if (text.startsWith('<details')) {
      const inner = openToggle(lines, frame, extents, origin);
      report(frame.blocks[frame.blocks.length - 1], frame.depth, i, frame.pos);
      if (inner) frames.push(inner);
      continue;
    }
    const taken = takeBlock(lines, i, frame.hi, line, text);
    frame.blocks.push(taken.block);
    frame.pos = taken.next;
    report(taken.block, frame.depth, i, taken.next);
  }
  return root.blocks;
}

// `newBlock` copies what it is given, so `extra` may be passed on as it is.
function withIndent(line: string, extra?: Partial<Block>): Partial<Block> | undefined {
  const level = indentLevel(line);
  return level >= 1 ? { ...extra, indent: level } : extra;
}

function takeBlock(lines: string[], i: number, hi: number, line: string, text: string): Taken {
  if (isTableLine(text)) {
    const sep = nextNonBlank(lines, i + 1, hi);
    if (sep < hi && isTableSeparator(lines[sep])) return takeTable(lines, i, sep, hi);
  }
  const fence = fenceOpener(text);
  if (fence) return takeCode(lines, i, hi, fence);
  const one = (block: Block): Taken => ({ block, next: i + 1 });
  const form = lineForm(text);
  switch (form.kind) {
    case 'divider':
      return one(newBlock('divider', ''));
    case 'heading':
      return one(newBlock(`h${form.level}` as Block['type'], form.rest, withIndent(line)));
    case 'todo':
      return one(newBlock('todo', form.rest, withIndent(line, { checked: form.checked })));
    case 'ul':
      return one(newBlock('ul', unescapeContent(form.rest, bulletNeedsEscape), withIndent(line)));
    case 'ol':
      return one(newBlock('ol', form.rest, withIndent(line)));
    case 'callout':
      return one(newBlock('callout', form.middle, withIndent(line)));
    case 'quoteMark':
      return one(newBlock('toggle', form.rest, { children: [] }));
    case 'paragraph':
      break;
  }
  if (text.startsWith(OPEN_QUOTE)) return takeQuote(lines, i, hi, line, text);
  return one(newBlock('p', unescapeContent(text, paragraphNeedsEscape), withIndent(line)));
}

function nextNonBlank(lines: string[], from: number, hi: number): number {
  let j = from;
  while (j < hi && lines[j].trim() === '') j++;
  return j;
}

// ---- toggle element ----

const OPEN_ATTRIBUTE = /^<details\b[^>]*\bopen\b/;

interface OpeningLine {
  open: boolean;
  title: string | null;
  firstInner: string | null;
  closed: boolean;
}

// Text after the opening tag on its own line: a summary there is the title,
// any other text the first inner line, and a closing tag at its end ends the element.
function readOpeningLine(opening: string): OpeningLine {
  const open = OPEN_ATTRIBUTE.test(opening);
  const gt = opening.indexOf('>');
  let rest = gt < 0 ? '' : opening.slice(gt + 1).trim();
  let closed = false;
  if (rest.endsWith('</details>') && !rest.includes('<details')) {
    closed = true;
    rest = rest.slice(0, -'</details>'.length).trim();
  }
  let title: string | null = null;
  if (rest.startsWith('<summary>')) {
    const end = rest.indexOf('</summary>');
    if (end >= 0) {
      title = rest.slice('<summary>'.length, end);
      rest = rest.slice(end + '</summary>'.length).trim();
    }
  }
  return { open, title, firstInner: rest === '' ? null : rest, closed };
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
  // "</details>" line one level up, and code fences hide both.
  find(lines: string[], start: number, titled: boolean, hi: number): number {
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
      const raw = lines[j];
      if (fence) {
        if (closesFence(raw, fence)) fence = null;
        continue;
      }
      const t = raw.trim();
      if (t.startsWith('<details')) {
        const opening = readOpeningLine(t);
        if (!opening.closed) begin(j, opening.title !== null);
        continue;
      }
      if (t === '</details>') {
        const at = open.pop() as number;
        this.close[at] = j;
        this.closed[at] = 1;
        continue;
      }
      const top = open[open.length - 1];
      if (this.title[top] === NO_TITLE && t.length >= 19 && t.startsWith('<summary>') && t.endsWith('</summary>')) {
        this.title[top] = j;
        continue;
      }
      fence = fenceOpener(t);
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
function openToggle(lines: string[], frame: Frame, made: { of: Extents | null }, origin: Int32Array | null): Frame | null {
  const extents = (made.of ??= new Extents(lines.length));
  const start = frame.pos;
  const opening = readOpeningLine(lines[start].trim());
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
        : extents.find(lines, start, opening.title !== null, frame.hi);
    const close = extents.close[start];
    const closed = extents.closed[start] === 1;
    hi = close;
    frame.pos = closed ? close + 1 : close;
    const summary = extents.title[start];
    if (summary >= 0) {
      title = lines[summary].trim().slice('<summary>'.length, -'</summary>'.length);
      // The summary line leaves the inner lines: the lines above it move down one.
      for (let j = summary - 1; j >= start + 1; j--) {
        lines[j + 1] = lines[j];
        if (origin) origin[j + 1] = origin[j];
        extents.shiftUp(j);
      }
      lo = start + 2;
    }
  }
  if (opening.firstInner !== null) {
    lo -= 1;
    lines[lo] = opening.firstInner;
    if (origin) origin[lo] = start;
    extents.scan[lo] = 0;
  }
  const block = newBlock('toggle', title ?? '', { children: [], collapsed: !opening.open });
  frame.blocks.push(block);
  if (lo >= hi) return null;
  return { lo, hi, pos: lo, blocks: block.children as Block[], scan, depth: frame.depth + 1 };
}

// ---- table ----

function takeTable(lines: string[], start: number, sep: number, hi: number): Taken {
  const rows: string[][] = [splitTableRow(lines[start])];
  const align = parseAlignments(lines[sep]);
  let j = sep + 1;
  while (j < hi) {
    const t = lines[j].trim();
    if (t === '') {
      const m = nextNonBlank(lines, j, hi);
      if (m < hi && isTableLine(lines[m]) && !isTableSeparator(lines[m]) && !startsTable(lines, m, hi)) {
        j = m;
        continue;
      }
      break;
    }
    if (!isTableLine(t)) break;
    rows.push(splitTableRow(t));
    j++;
  }
  return { block: newBlock('table', '', { rows, align }), next: j };
}

// A table line followed by an alignment row is the header of a new table.
function startsTable(lines: string[], at: number, hi: number): boolean {
  const sep = nextNonBlank(lines, at + 1, hi);
  return sep < hi && isTableSeparator(lines[sep]);
}

// ---- code fence ----

function takeCode(lines: string[], start: number, hi: number, fence: Fence): Taken {
  const body: string[] = [];
  let j = start + 1;
  for (; j < hi; j++) {
    if (closesFence(lines[j], fence)) {
      j++;
      break;
    }
    body.push(lines[j]);
  }
  const extra: Partial<Block> = fence.info !== '' ? { lang: fence.info } : {};
  return { block: newBlock('code', body.join('\n'), extra), next: j };
}

// ---- blockquote element ----

function takeQuote(lines: string[], start: number, hi: number, line: string, text: string): Taken {
  if (text.length >= OPEN_QUOTE.length + CLOSE_QUOTE.length && text.endsWith(CLOSE_QUOTE)) {
    const content = text.slice(OPEN_QUOTE.length, -CLOSE_QUOTE.length);
    return { block: newBlock('quote', content, withIndent(line)), next: start + 1 };
  }
  // Blanks at the end of the opening line belong to the quote's first line.
  const parts = [unescapeQuoteLine(lines[start].trimStart().slice(OPEN_QUOTE.length), false, true)];
  let depth = 1;
  let j = start + 1;
  for (; j < hi; j++) {
    const raw = lines[j];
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
  return { block: newBlock('quote', parts.join('\n').trim(), withIndent(line)), next: j };
}
