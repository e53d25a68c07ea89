// The one writer of a document's text. A block the user did not touch is
// written as the file's own text, and two such blocks that were neighbours
// keep the file's text between them; new and edited blocks take the writer's
// form. A block edited in place keeps its own line's form where the edit
// allows it (the marker, its indentation) and the file's separators to its
// unchanged neighbours, so an edit of one line of a wrapped paragraph, a quote
// or a tight list changes that line only.
//
// Wherever the text is not the file's own, the joint is read back: a piece
// that would read differently beside its neighbour (an unclosed fence before
// a new block, a table swallowing a line) is written in the writer's form.
import type { Block } from '../model/block';
import type { DocumentSource, SourceEntry } from './documentSource';
import { parseLines, splitLines } from './markdownReader';
import { blockMarkdown } from './markdownWriter';
import { sameBlock, sameBlockLists } from './sameBlocks';

/** A block list with the reading it grew from (null: none, every block in the writer's form). */
export interface BlockDocument {
  readonly blocks: readonly Block[];
  readonly source: DocumentSource | null;
}

type PieceKind = 'source' | 'spliced' | 'writer';

interface Piece {
  readonly kind: PieceKind;
  /** The text as written, in the file's line ends. */
  readonly text: string;
  readonly entry: SourceEntry | null;
  /** Read from the file and still of the same type and indentation there. */
  readonly inPlace: boolean;
  /** What the text reads as on its own; made when a joint is checked. */
  reading: Block[] | undefined;
}

const LIST_TYPES = new Set<Block['type']>(['ul', 'ol', 'todo']);

function toLineEnd(text: string, lineEnd: string): string {
  return lineEnd === '\n' ? text : text.replace(/\r?\n/g, lineEnd);
}

function normalized(text: string): string {
  return text.replace(/\r\n/g, '\n');
}

function lineBreaks(text: string): number {
  let n = 0;
  for (let i = text.indexOf('\n'); i >= 0; i = text.indexOf('\n', i + 1)) n++;
  return n;
}

// One shape for every piece keeps the loops over a long document's pieces fast.
function makePiece(kind: PieceKind, text: string, entry: SourceEntry | null, inPlace: boolean): Piece {
  return { kind, text, entry, inPlace, reading: undefined };
}

function readingOf(piece: Piece): Block[] {
  if (piece.reading === undefined) piece.reading = parseLines(splitLines(piece.text));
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

function writerPiece(block: Block, source: DocumentSource | null): Piece {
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
function splice(block: Block, entry: SourceEntry, lineEnd: string): string | null {
  const read = entry.block;
  if (!contentOnlyEdit(block, read)) return null;
  const text = normalized(entry.text);
  const writer = parseLines(splitLines(blockMarkdown(block)));
  const tried = new Set<number>();
  for (const at of [text.lastIndexOf(read.content), text.indexOf(read.content)]) {
    if (at < 0 || tried.has(at)) continue;
    tried.add(at);
    const candidate = text.slice(0, at) + block.content + text.slice(at + read.content.length);
    if (sameBlockLists(parseLines(splitLines(candidate)), writer)) {
      const end = entry.text.includes('\r\n') ? '\r\n' : entry.text.includes('\n') ? '\n' : lineEnd;
      return toLineEnd(candidate, end);
    }
  }
  return null;
}

function pieceOf(block: Block, source: DocumentSource | null): Piece {
  if (!source) return writerPiece(block, null);
  const cache = cacheOf(preferred, source);
  let piece = cache.get(block);
  if (piece) return piece;
  const entry = entryOf(block, source);
  if (entry && sameBlock(block, entry.block)) {
    piece = makePiece('source', entry.text, entry, true);
  } else {
    const spliced = entry ? splice(block, entry, source.lineEnd) : null;
    piece = spliced !== null ? makePiece('spliced', spliced, entry, true) : writerPiece(block, source);
  }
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
  const together = parseLines(splitLines(left.text + sep + right.text));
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

// ---- plans

/** The document's text as a sequence: head, piece, separator, piece, …, tail. */
export interface Plan {
  readonly blocks: readonly Block[];
  readonly source: DocumentSource | null;
  readonly head: string;
  readonly tail: string;
  readonly pieces: readonly Piece[];
  /** seps[i] stands between pieces[i] and pieces[i + 1]. */
  readonly seps: readonly string[];
  /** Made from `base` anew for the pieces [lo, hi) only (the rest are base's, the later ones `shift` places on). */
  readonly derived?: { base: Plan; lo: number; hi: number; shift: number };
}

// What a piece or separator is depends on the blocks up to MARGIN places
// away: the list run's tightness looks TIGHT_SCAN places, and a joint that
// does not read back mends its two pieces, whose other joints are then read
// once more. So a plan after an edit is the last plan with the places around
// the edit made anew.
const MARGIN = TIGHT_SCAN + 4;

// The pieces of [lo, hi) and the separators between them, worked out from
// the blocks of [lo - MARGIN, hi + MARGIN).
function planRange(
  blocks: readonly Block[],
  source: DocumentSource,
  lo: number,
  hi: number,
): { pieces: Piece[]; seps: string[] } {
  const a = Math.max(0, lo - MARGIN);
  const b = Math.min(blocks.length, hi + MARGIN);
  const plain = PLAIN[source.lineEnd];
  const pref: Piece[] = [];
  for (let i = a; i < b; i++) pref.push(pieceOf(blocks[i], source));
  const at = (i: number) => pref[i - a];
  // The nearest item read from the file, from i on in the direction, within the run.
  const runTight = (i: number, dir: -1 | 1): boolean => {
    for (let k = i, n = 0; k >= a && k < b && n < TIGHT_SCAN && LIST_TYPES.has(blocks[k].type); k += dir, n++) {
      const entry = at(k).entry;
      if (entry && LIST_TYPES.has(entry.block.type)) return tightInFile(entry, source);
    }
    return false;
  };
  const joints = Math.max(0, b - a - 1);
  const sep: string[] = [];
  for (let j = a; j < a + joints; j++) {
    const tight = LIST_TYPES.has(blocks[j].type) && LIST_TYPES.has(blocks[j + 1].type) && (runTight(j, -1) || runTight(j + 1, 1));
    sep.push(separator(at(j), at(j + 1), tight, source));
  }
  // A joint that does not read as its pieces do: the writer's separator
  // first, then the writer's form on one side, then on both.
  const downLeft = new Uint8Array(joints);
  const downRight = new Uint8Array(joints);
  for (let k = 0; k < joints; k++) {
    const left = pref[k];
    const right = pref[k + 1];
    if (isFileJoint(left, sep[k], right) || jointHolds(left, sep[k], right)) continue;
    const lw = writerPiece(blocks[a + k], source);
    const rw = writerPiece(blocks[a + k + 1], source);
    sep[k] = plain;
    if (jointHolds(left, plain, right)) continue;
    if (jointHolds(left, plain, rw)) downRight[k] = 1;
    else if (jointHolds(lw, plain, right)) downLeft[k] = 1;
    else downLeft[k] = downRight[k] = 1;
  }
  const mended = pref.map((piece, k) =>
    (k > 0 && downRight[k - 1]) || (k < joints && downLeft[k]) ? writerPiece(blocks[a + k], source) : piece,
  );
  // Mended pieces beside each other are read once more; what still fails is the writer's own limit.
  const failed = new Uint8Array(joints);
  for (let k = 0; k < joints; k++) {
    if (mended[k] === pref[k] && mended[k + 1] === pref[k + 1]) continue;
    if (!jointHolds(mended[k], sep[k], mended[k + 1])) failed[k] = 1;
  }
  const pieces: Piece[] = [];
  for (let i = lo; i < hi; i++) {
    const k = i - a;
    pieces.push((k > 0 && failed[k - 1]) || (k < joints && failed[k]) ? writerPiece(blocks[i], source) : mended[k]);
  }
  const seps: string[] = [];
  for (let j = lo; j < hi - 1; j++) seps.push(failed[j - a] ? plain : sep[j - a]);
  return { pieces, seps };
}

const recent: Plan[] = [];
const RECENT_PLANS = 4;

function makePlan(
  blocks: readonly Block[],
  source: DocumentSource | null,
  pieces: Piece[],
  seps: string[],
  derived?: Plan['derived'],
): Plan {
  return {
    blocks,
    source,
    head: source ? source.bom + source.lead : '',
    tail: source ? source.trail : '',
    pieces,
    seps,
    derived,
  };
}

// The plan of a list that shares all but a few blocks with an earlier one.
function derivedPlan(prev: Plan, blocks: readonly Block[], source: DocumentSource): Plan | null {
  const before = prev.blocks;
  const shortest = Math.min(before.length, blocks.length);
  let head = 0;
  while (head < shortest && before[head] === blocks[head]) head++;
  let tail = 0;
  while (tail < shortest - head && before[before.length - 1 - tail] === blocks[blocks.length - 1 - tail]) tail++;
  const lo = Math.max(0, head - 2 * MARGIN);
  const hi = Math.min(blocks.length, blocks.length - tail + 2 * MARGIN);
  if (hi - lo > blocks.length / 2 || blocks.length === 0 || before.length === 0) return null;
  const shift = before.length - blocks.length;
  const range = planRange(blocks, source, lo, hi);
  let pieces: Piece[];
  let seps: string[];
  if (shift === 0) {
    // Typing keeps the length: the arrays are copied whole and the window put in.
    pieces = prev.pieces.slice();
    seps = prev.seps.slice();
    for (let i = lo; i < hi; i++) pieces[i] = range.pieces[i - lo];
    for (let j = lo; j < hi - 1; j++) seps[j] = range.seps[j - lo];
  } else {
    pieces = prev.pieces.slice(0, lo);
    for (const piece of range.pieces) pieces.push(piece);
    for (let i = hi; i < blocks.length; i++) pieces.push(prev.pieces[i + shift]);
    seps = prev.seps.slice(0, lo);
    for (const sep of range.seps) seps.push(sep);
    for (let j = Math.max(lo, hi - 1); j < blocks.length - 1; j++) seps.push(prev.seps[j + shift]);
  }
  return makePlan(blocks, source, pieces, seps, { base: prev, lo, hi, shift });
}

export function planOf(doc: BlockDocument): Plan {
  const { blocks, source } = doc;
  const found = recent.find((p) => p.blocks === blocks && p.source === source);
  if (found) return found;
  let plan: Plan | null = null;
  if (!source) {
    plan = makePlan(
      blocks,
      null,
      blocks.map((block) => writerPiece(block, null)),
      blocks.slice(1).map(() => '\n\n'),
    );
  } else {
    const prev = recent.find((p) => p.source === source);
    plan = prev ? derivedPlan(prev, blocks, source) : null;
    if (!plan) {
      const range = planRange(blocks, source, 0, blocks.length);
      plan = makePlan(blocks, source, range.pieces, range.seps);
    }
  }
  recent.unshift(plan);
  if (recent.length > RECENT_PLANS) recent.pop();
  return plan;
}

/** The number of parts of the plan's text: head, the pieces and separators, tail. */
export function partCount(plan: Plan): number {
  return plan.pieces.length === 0 ? 2 : 2 * plan.pieces.length + 1;
}

/** Part k of the plan's text. */
export function planPart(plan: Plan, k: number): string {
  if (k === 0) return plan.head;
  if (k === partCount(plan) - 1) return plan.tail;
  return k % 2 === 1 ? plan.pieces[(k - 1) / 2].text : plan.seps[k / 2 - 1];
}

function joinParts(plan: Plan, from: number, to: number): string {
  const parts: string[] = [];
  for (let k = from; k < to; k++) parts.push(planPart(plan, k));
  return parts.join('');
}

let lastText: { blocks: readonly Block[]; source: DocumentSource | null; text: string } | null = null;

/** The document's text: what a save writes and an agent reads. */
export function documentText(doc: BlockDocument): string {
  if (lastText && lastText.blocks === doc.blocks && lastText.source === doc.source) return lastText.text;
  const plan = planOf(doc);
  const text = joinParts(plan, 0, partCount(plan));
  lastText = { blocks: doc.blocks, source: doc.source, text };
  return text;
}

/** documentText worked out from nothing kept: what a plan made from an earlier one must equal. */
export function documentTextAnew(doc: BlockDocument): string {
  if (!doc.source) return doc.blocks.map((block) => blockMarkdown(block)).join('\n\n');
  const range = planRange(doc.blocks, doc.source, 0, doc.blocks.length);
  return joinParts(
    makePlan(doc.blocks, doc.source, range.pieces, range.seps),
    0,
    range.pieces.length === 0 ? 2 : 2 * range.pieces.length + 1,
  );
}

/** Some of a document's blocks as markdown of their own (for the clipboard): no file head or tail, line feeds only. */
export function fragmentText(blocks: readonly Block[], source: DocumentSource | null): string {
  const plan = planOf({ blocks, source });
  return normalized(joinParts(plan, 1, partCount(plan) - 1));
}

/** The range of documentText(before) that documentText(after) replaces, read from the two plans. */
export function planEdit(before: Plan, after: Plan): { from: number; was: string; now: string } {
  const d = after.derived;
  if (d && d.base === before && after.pieces.length > 0 && before.pieces.length > 0) {
    // Only the window was made anew: everything before and after it is the same by construction.
    let from = before.head.length;
    for (let i = 0; i < d.lo; i++) from += before.pieces[i].text.length + before.seps[i].length;
    const first = 2 * d.lo + 1;
    const lastBefore = 2 * (d.hi + d.shift);
    const lastAfter = 2 * d.hi;
    return { from, was: joinParts(before, first, lastBefore), now: joinParts(after, first, lastAfter) };
  }
  const m = partCount(before);
  const n = partCount(after);
  const shortest = Math.min(m, n);
  // Parts are compared piece by piece (a piece kept is the same object) and separator by separator.
  let head = 0;
  let from = 0;
  if (before.head === after.head) {
    from = before.head.length;
    head = 1;
    const pa = before.pieces;
    const pb = after.pieces;
    const limit = Math.min(pa.length, pb.length);
    let i = 0;
    while (i < limit && pa[i] === pb[i]) {
      from += pa[i].text.length;
      head++;
      if (i >= before.seps.length || i >= after.seps.length || before.seps[i] !== after.seps[i]) break;
      from += before.seps[i].length;
      head++;
      i++;
    }
    if (head === m - 1 && m === n && before.tail === after.tail) {
      from += before.tail.length;
      head = m;
    }
    head = Math.min(head, shortest);
  }
  let tail = 0;
  if (before.tail === after.tail && head < shortest) {
    tail = 1;
    const pa = before.pieces;
    const pb = after.pieces;
    let i = 0;
    const limit = Math.min(pa.length, pb.length);
    while (i < limit && pa[pa.length - 1 - i] === pb[pb.length - 1 - i]) {
      tail++;
      const sa = before.seps.length - 1 - i;
      const sb = after.seps.length - 1 - i;
      if (sa < 0 || sb < 0 || before.seps[sa] !== after.seps[sb]) break;
      tail++;
      i++;
    }
    tail = Math.min(tail, shortest - head);
  }
  return { from, was: joinParts(before, head, m - tail), now: joinParts(after, head, n - tail) };
}

/** Where one top-level block stands in the document's text: its lines, 1-based. */
export interface PlacedBlock {
  block: Block;
  first: number;
  last: number;
  /** The written text: the file's own, or the writer's form. */
  text: string;
  fromFile: boolean;
}

/** Every top-level block with its lines in documentText(doc), up to `until` when it answers true. */
export function placeBlocks(doc: BlockDocument, visit: (placed: PlacedBlock) => boolean | void): void {
  const plan = planOf(doc);
  let line = 1 + lineBreaks(plan.head);
  for (let i = 0; i < plan.pieces.length; i++) {
    const piece = plan.pieces[i];
    const breaks = lineBreaks(piece.text);
    if (visit({ block: plan.blocks[i], first: line, last: line + breaks, text: piece.text, fromFile: piece.kind === 'source' }))
      return;
    if (i < plan.seps.length) line += breaks + lineBreaks(plan.seps[i]);
  }
}
