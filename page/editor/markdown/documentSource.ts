// The text a document was read from, block by block. A save writes the file's
// own text for every block the user did not touch, and the file's own text
// between two such blocks that were neighbours there; only new and edited
// blocks take the writer's form.
import { blockSerial, newBlock, nextBlockSerial, type Block } from '../model/block';
import { lineTable, parseLineTable, type SourceLines } from './markdownReader';
import { sameBlockLists } from './sameBlocks';

/** One top-level block as it was read. */
export interface SourceEntry {
  /** Its place among the top-level blocks read. */
  readonly index: number;
  /** The block as the reader made it. */
  readonly block: Block;
  /** Its lines as in the file, line ends as they were, without the line end after its last line. */
  readonly text: string;
  /** The file's text from the end of its last line to the next block read ('' for the last block). */
  readonly after: string;
  /** Its lines in the file, 1-based. */
  readonly lines: SourceLines;
}

export interface DocumentSource {
  /** A byte-order mark the file began with, written back in front of everything. */
  readonly bom: string;
  /** The line end of most lines: the writer's line breaks take it. */
  readonly lineEnd: '\n' | '\r\n';
  /** The file's text before its first block and after its last. */
  readonly lead: string;
  readonly trail: string;
  readonly entries: readonly SourceEntry[];
  readonly byId: EntryLookup;
  /** The lines of the blocks read inside toggles, by id. */
  readonly innerLines: ReadonlyMap<string, SourceLines>;
}

export interface EntryLookup {
  get(id: string): SourceEntry | undefined;
}

export interface SourcedReading {
  blocks: Block[];
  source: DocumentSource;
}

const BOM = '\uFEFF';

// The text between two blocks, most often one blank line: the common ones are shared, not copied.
function separator(text: string, from: number, to: number): string {
  if (to - from === 2 && text.charCodeAt(from) === 10 && text.charCodeAt(from + 1) === 10) return '\n\n';
  if (to - from === 4 && text.startsWith('\r\n\r\n', from)) return '\r\n\r\n';
  return text.slice(from, to);
}

// What the entries of one reading share: the text, where its lines lie, the
// lines of each top-level block, and the blocks as read.
interface Placed {
  readonly text: string;
  readonly starts: Int32Array;
  readonly ends: Int32Array;
  readonly firsts: Int32Array;
  readonly lasts: Int32Array;
  readonly blocks: readonly Block[];
}

// An entry is its place in a reading, and cuts its text out when asked: most
// entries of a long document are never asked.
class PlacedEntry implements SourceEntry {
  constructor(
    private readonly placed: Placed,
    readonly index: number,
  ) {}

  get block(): Block {
    return this.placed.blocks[this.index];
  }

  get text(): string {
    const p = this.placed;
    return p.text.slice(p.starts[p.firsts[this.index]], p.ends[p.lasts[this.index]]);
  }

  get after(): string {
    const p = this.placed;
    const end = p.ends[p.lasts[this.index]];
    return this.index + 1 < p.firsts.length ? separator(p.text, end, p.starts[p.firsts[this.index + 1]]) : '';
  }

  get lines(): SourceLines {
    const p = this.placed;
    return { first: p.firsts[this.index] + 1, last: p.lasts[this.index] + 1 };
  }
}

function placedEntries(placed: Placed): SourceEntry[] {
  const entries: SourceEntry[] = new Array(placed.blocks.length);
  for (let index = 0; index < entries.length; index++) entries[index] = new PlacedEntry(placed, index);
  return entries;
}

/** Reads a file's text into blocks and remembers, for each top-level block, the text it came from. */
export function readDocument(raw: string): SourcedReading {
  const bom = raw.startsWith(BOM) ? BOM : '';
  const text = raw.slice(bom.length);
  const table = lineTable(text);
  const { starts, ends } = table;
  const lineEnd = table.crlf > starts.length - 1 - table.crlf ? '\r\n' : '\n';
  // The lines of the top-level blocks, kept flat until every block is read.
  const base = nextBlockSerial();
  const firsts = new Int32Array(starts.length);
  const lasts = new Int32Array(starts.length);
  // The reader reports each block right after making it: the last serial made is its id's.
  const serials = new Int32Array(starts.length);
  let count = 0;
  const innerLines = new Map<string, SourceLines>();
  const blocks = parseLineTable(table, (block, depth, first, last) => {
    if (depth !== 0) {
      innerLines.set(block.id, { first: first + 1, last: last + 1 });
      return;
    }
    firsts[count] = first;
    serials[count] = nextBlockSerial() - 1;
    lasts[count] = last;
    count++;
  });
  let entries: SourceEntry[];
  let lead = '';
  let trail = '';
  if (count === 0) {
    // Nothing but blanks: the one empty paragraph stands for them.
    const block = newBlock('p', '');
    blocks.push(block);
    serials[0] = blockSerial(block.id);
    const none = new Int32Array(1);
    entries = placedEntries({ text: '', starts: none, ends: none, firsts: none, lasts: none, blocks: [block] });
    lead = text;
  } else {
    // The caller owns `blocks`: the entries keep their own list.
    entries = placedEntries({
      text,
      starts,
      ends,
      firsts: firsts.slice(0, count),
      lasts: lasts.slice(0, count),
      blocks: blocks.slice(),
    });
    lead = text.slice(0, starts[firsts[0]]);
    trail = text.slice(ends[lasts[count - 1]]);
  }
  const source: DocumentSource = {
    bom,
    lineEnd,
    lead,
    trail,
    entries,
    byId: bySerial(entries, serials, base),
    innerLines,
  };
  return { blocks, source };
}

// The reader made the blocks' ids one after another, so an id's serial finds its
// entry without a map over every block.
function bySerial(entries: readonly SourceEntry[], serials: Int32Array, base: number): EntryLookup {
  const slots = new Int32Array(nextBlockSerial() - base);
  for (let index = 0; index < entries.length; index++) slots[serials[index] - base] = index + 1;
  return {
    get(id) {
      const at = blockSerial(id) - base;
      const entry = at >= 0 && at < slots.length && slots[at] > 0 ? entries[slots[at] - 1] : undefined;
      return entry?.block.id === id ? entry : undefined;
    },
  };
}

/**
 * The text just written read as the remembered source of the blocks already
 * held (a save under a new name): null when the text does not read as them.
 */
export function sourceOfWritten(blocks: readonly Block[], text: string): DocumentSource | null {
  const { blocks: read, source } = readDocument(text);
  if (!sameBlockLists(read, blocks)) return null;
  // Block by block, the reading's ids are the held blocks' ids.
  const ids = new Map<string, string>();
  const stack: [readonly Block[], readonly Block[]][] = [[read, blocks]];
  while (stack.length > 0) {
    const [x, y] = stack.pop()!;
    x.forEach((b, i) => {
      ids.set(b.id, y[i].id);
      stack.push([b.children ?? [], y[i].children ?? []]);
    });
  }
  const entries: SourceEntry[] = source.entries.map((e) => ({
    index: e.index,
    block: blocks[e.index],
    text: e.text,
    after: e.after,
    lines: e.lines,
  }));
  const innerLines = new Map([...source.innerLines].map(([id, lines]) => [ids.get(id) ?? id, lines]));
  return { ...source, entries, byId: new Map(entries.map((e) => [e.block.id, e])), innerLines };
}
