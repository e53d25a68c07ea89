// The pieces of a document's text, one per top-level block, and the
// separators between them. A block the user did not touch is the file's own
// text, and two such blocks that were neighbours keep the file's text between
// them; new and edited blocks take the writer's form. A block edited in place
// keeps its own line's form where the edit allows it (the marker, its
// indentation) and the file's separators to its unchanged neighbours, so an
// edit of one line of a wrapped paragraph, a quote or a tight list changes
// that line only.
//
// Wherever the text is not the file's own, the joint is read back: a piece
// that would read differently beside its neighbour (an unclosed fence before
// a new block, a table swallowing a line) is written in the writer's form.
import { LIST_TYPES, type Block } from '../model/block';
import type { DocumentSource, SourceEntry } from './documentSource';
import { parseText } from './markdownReader';
import { blockMarkdown } from './markdownWriter';
import { sameBlock, sameBlockLists } from './sameBlocks';

export type PieceKind = 'source' | 'spliced' | 'writer';

export interface Piece {
  readonly kind: PieceKind;
  /** The text as written, in the file's line ends. */
  readonly text: string;
  readonly entry: SourceEntry | null;
  /** Read from the file and still of the same type and indentation there. */
  readonly inPlace: boolean;
  /** What the text reads as on its own; made when a joint is checked. */
  reading: Block[] | undefined;
}

function toLineEnd(text: string, lineEnd: string): string {
  return lineEnd === '\n' ? text : text.replace(/\r?\n/g, lineEnd);
}

export function normalized(text: string): string {
  return text.replace(/\r\n/g, '\n');
}

export function lineBreaks(text: string): number {
  let n = 0;
  for (let i = text.indexOf('\n'); i >= 0; i = text.indexOf('\n', i + 1)) n++;
  return n;
}

// One shape for every piece keeps the loops over a long document's pieces fast.
function makePiece(kind: PieceKind, text: string, entry: SourceEntry | null, inPlace: boolean): Piece {
  return { kind, text, entry, inPlace, reading: undefined };
}

function readingOf(piece: Piece): Block[] {
  if (piece.reading === undefined) piece.reading = parseText(piece.text);
  return piece.reading;
}

// ---- pieces

const preferred = new WeakMap<DocumentSource, WeakMap<Block, Piece>>();
const writerForms = new WeakMap<DocumentSource, WeakMap<Block, Piece>>();
const unsourced = new WeakMap<Block, Piece>();

function cacheOf(table: WeakMap<DocumentSource, WeakMap<Block, Piece>>, source: DocumentSource): WeakMap<Block, Piece> {
  let cache = table.get(source);
  if (!cache) {
    cache = new WeakMap();
    table.set(source, cache);
  }
  return cache;
}

function inPlaceOf(block: Block, entry: SourceEntry | null): boolean {
  return entry !== null && block.type === entry.block.type && (block.indent ?? 0) === (entry.block.indent ?? 0);
}

export function writerPiece(block: Block, source: DocumentSource | null): Piece {
  if (!source) {
    let piece = unsourced.get(block);
    if (!piece) {
      piece = makePiece('writer', blockMarkdown(block), null, false);
      unsourced.set(block, piece);
    }
    return piece;
  }
  const cache = cacheOf(writerForms, source);
  let piece = cache.get(block);
  if (!piece) {
    const entry = entryOf(block, source);
    piece = makePiece('writer', toLineEnd(blockMarkdown(block), source.lineEnd), entry, inPlaceOf(block, entry));
    cache.set(block, piece);
  }
  return piece;
}

function entryOf(block: Block, source: DocumentSource): SourceEntry | null {
  return source.byId.get(block.id) ?? null;
}

// Only the content changed: every other field as read, and no children.
function contentOnlyEdit(block: Block, read: Block): boolean {
  return (
    (block.children?.length ?? 0) === 0 &&
    (read.children?.length ?? 0) === 0 &&
    sameBlock({ ...block, content: read.content, children: undefined }, { ...read, children: undefined })
  );
}

// The file's text of the block with its content replaced, where the content
// stands in it as read; kept only when it reads as the writer's form does.
// What it reads as is kept with it, for the joints beside it.
function splice(block: Block, entry: SourceEntry, source: DocumentSource): Piece | null {
  const read = entry.block;
  if (!contentOnlyEdit(block, read)) return null;
  const text = normalized(entry.text);
  const written = blockMarkdown(block);
  let writer: Block[] | null = null;
  const tried = new Set<number>();
  for (const at of [text.lastIndexOf(read.content), text.indexOf(read.content)]) {
    if (at < 0 || tried.has(at)) continue;
    tried.add(at);
    const candidate = text.slice(0, at) + block.content + text.slice(at + read.content.length);
    // The writer's own text reads as itself.
    writer ??= readingOf(writerPiece(block, source));
    const reading: Block[] = candidate === written ? writer : parseText(candidate);
    if (reading === writer || sameBlockLists(reading, writer)) {
      const end = entry.text.includes('\r\n') ? '\r\n' : entry.text.includes('\n') ? '\n' : source.lineEnd;
      const piece = makePiece('spliced', toLineEnd(candidate, end), entry, true);
      piece.reading = reading;
      return piece;
    }
  }
  return null;
}

function pieceOf(block: Block, source: DocumentSource, cache: WeakMap<Block, Piece>): Piece {
  let piece = cache.get(block);
  if (piece) return piece;
  const entry = entryOf(block, source);
  if (entry && sameBlock(block, entry.block)) piece = makePiece('source', entry.text, entry, true);
  else piece = (entry && splice(block, entry, source)) || writerPiece(block, source);
  cache.set(block, piece);
  return piece;
}

// ---- separators

const TIGHT_SCAN = 8;
const PLAIN: Record<string, string> = { '\n': '\n\n', '\r\n': '\r\n\r\n' };

function singleBreak(text: string): boolean {
  return text === '\n' || text === '\r\n';
}

// A list whose items stand on consecutive lines in the file stays so: items
// added, moved or edited in it are joined by one line break.
function tightInFile(entry: SourceEntry, source: DocumentSource): boolean {
  const next = source.entries[entry.index + 1];
  const prev = entry.index > 0 ? source.entries[entry.index - 1] : undefined;
  return (
    (next !== undefined && singleBreak(entry.after) && LIST_TYPES.has(next.block.type)) ||
    (prev !== undefined && singleBreak(prev.after) && LIST_TYPES.has(prev.block.type))
  );
}

function separator(left: Piece, right: Piece, tight: boolean, source: DocumentSource): string {
  const a = left.entry;
  const b = right.entry;
  if (a && b && left.inPlace && right.inPlace) {
    if (b.index === a.index + 1) return a.after;
    // The blocks between them are gone: the wider of the file's texts around them.
    if (b.index > a.index + 1) {
      const before = source.entries[b.index - 1].after;
      return lineBreaks(before) > lineBreaks(a.after) ? before : a.after;
    }
  }
  return tight ? source.lineEnd : PLAIN[source.lineEnd];
}

// ---- joints read back

const joints = new WeakMap<Piece, { right: Piece; sep: string; ok: boolean }>();

function jointHolds(left: Piece, sep: string, right: Piece): boolean {
  const known = joints.get(left);
  if (known && known.right === right && known.sep === sep) return known.ok;
  const together = parseText(left.text + sep + right.text);
  const ok = sameBlockLists(together, [...readingOf(left), ...readingOf(right)]);
  joints.set(left, { right, sep, ok });
  return ok;
}

function isFileJoint(left: Piece, sep: string, right: Piece): boolean {
  return (
    left.kind === 'source' &&
    right.kind === 'source' &&
    left.entry !== null &&
    right.entry !== null &&
    right.entry.index === left.entry.index + 1 &&
    sep === left.entry.after
  );
}

// ---- ranges

// What a piece or separator is depends on the blocks fewer than MARGIN
// places away: the list run's tightness looks TIGHT_SCAN places, and a joint
// that does not read back mends its two pieces, whose other joints are then
// read once more (TIGHT_SCAN + 2 in all). So a plan after an edit is the
// last plan with the places around the edit made anew.
export const MARGIN = TIGHT_SCAN + 4;

// Whether the nearest item read from the file, from place k on in the
// direction and within the list run, stands in a tight list there.
function runTight(pref: readonly Piece[], listy: Uint8Array, k: number, dir: -1 | 1, source: DocumentSource): boolean {
  for (let n = 0; k >= 0 && k < pref.length && n < TIGHT_SCAN && listy[k] === 1; k += dir, n++) {
    const entry = pref[k].entry;
    if (entry && LIST_TYPES.has(entry.block.type)) return tightInFile(entry, source);
  }
  return false;
}

// The pieces of [lo, hi) and the separators between them, worked out from
// the blocks of [lo - MARGIN, hi + MARGIN).
export function planRange(
  blocks: readonly Block[],
  source: DocumentSource,
  lo: number,
  hi: number,
): { pieces: Piece[]; seps: string[] } {
  const a = Math.max(0, lo - MARGIN);
  const count = Math.min(blocks.length, hi + MARGIN) - a;
  const plain = PLAIN[source.lineEnd];
  const cache = cacheOf(preferred, source);
  const pref: Piece[] = new Array(count);
  const listy = new Uint8Array(count);
  for (let k = 0; k < count; k++) {
    const block = blocks[a + k];
    pref[k] = pieceOf(block, source, cache);
    listy[k] = LIST_TYPES.has(block.type) ? 1 : 0;
  }
  const joints = Math.max(0, count - 1);
  const sep: string[] = new Array(joints);
  for (let k = 0; k < joints; k++) {
    const tight =
      listy[k] === 1 && listy[k + 1] === 1 && (runTight(pref, listy, k, -1, source) || runTight(pref, listy, k + 1, 1, source));
    sep[k] = separator(pref[k], pref[k + 1], tight, source);
  }
  // A joint that does not read as its pieces do: the writer's separator
  // first, then the writer's form on one side, then on both.
  let downLeft: Uint8Array | null = null;
  let downRight: Uint8Array | null = null;
  for (let k = 0; k < joints; k++) {
    const left = pref[k];
    const right = pref[k + 1];
    if (isFileJoint(left, sep[k], right) || jointHolds(left, sep[k], right)) continue;
    downLeft ??= new Uint8Array(joints);
    downRight ??= new Uint8Array(joints);
    const lw = writerPiece(blocks[a + k], source);
    const rw = writerPiece(blocks[a + k + 1], source);
    sep[k] = plain;
    if (jointHolds(left, plain, right)) continue;
    if (jointHolds(left, plain, rw)) downRight[k] = 1;
    else if (jointHolds(lw, plain, right)) downLeft[k] = 1;
    else downLeft[k] = downRight[k] = 1;
  }
  const from = lo - a;
  const to = hi - a;
  if (!downLeft || !downRight) return { pieces: pref.slice(from, to), seps: sep.slice(from, Math.max(from, to - 1)) };
  const mended = pref.slice();
  for (let k = 0; k < count; k++)
    if ((k > 0 && downRight[k - 1]) || (k < joints && downLeft[k])) mended[k] = writerPiece(blocks[a + k], source);
  // Mended pieces beside each other are read once more; what still fails is the writer's own limit.
  const failed = new Uint8Array(joints);
  for (let k = 0; k < joints; k++) {
    if (mended[k] === pref[k] && mended[k + 1] === pref[k + 1]) continue;
    if (!jointHolds(mended[k], sep[k], mended[k + 1])) failed[k] = 1;
  }
  const pieces: Piece[] = [];
  for (let k = from; k < to; k++)
    pieces.push((k > 0 && failed[k - 1]) || (k < joints && failed[k]) ? writerPiece(blocks[a + k], source) : mended[k]);
  const seps: string[] = [];
  for (let k = from; k < to - 1; k++) seps.push(failed[k] ? plain : sep[k]);
  return { pieces, seps };
}
