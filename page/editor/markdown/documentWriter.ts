// The one writer of a document's text: its pieces and separators
// (documentPieces.ts) laid out in a plan. Typing in a long document must not
// cost a reading of every block, so the plan after an edit is the last plan
// with the places around the edit worked out anew and every other run of
// pieces shared (pieceRuns.ts).
import type { Block } from '../model/block';
import type { DocumentSource } from './documentSource';
import { lineBreaks, MARGIN, normalized, planRange, writerPiece, type Piece } from './documentPieces';
import { blockMarkdown } from './markdownWriter';
import { eachPiece, lengthBefore, pieceCount, replacePlaces, runsOf, sepAfter, type PieceRuns } from './pieceRuns';

/** A block list with the reading it grew from (null: none, every block in the writer's form). */
export interface BlockDocument {
  readonly blocks: readonly Block[];
  readonly source: DocumentSource | null;
}

/** The document's text as a sequence: head, piece, separator, piece, …, tail. */
export interface Plan {
  readonly blocks: readonly Block[];
  readonly source: DocumentSource | null;
  readonly head: string;
  readonly tail: string;
  /** Every piece with the separator after it. */
  readonly runs: PieceRuns;
  /** The plan this one was made from: its pieces [lo, hi) are new, those from hi on are base's from hi + shift on. */
  link: { base: Plan; lo: number; hi: number; shift: number } | null;
}

// How many plans back a save finds the edit from the windows alone; further
// back it compares the pieces. It bounds what a plan keeps alive, too.
const LINKS_KEPT = 12;

const PLAIN_SEP = '\n\n';

function rangeOf(blocks: readonly Block[], source: DocumentSource | null, lo: number, hi: number) {
  if (source) return planRange(blocks, source, lo, hi);
  const pieces: Piece[] = [];
  for (let i = lo; i < hi; i++) pieces.push(writerPiece(blocks[i], null));
  return { pieces, seps: pieces.slice(1).map(() => PLAIN_SEP) };
}

function wholePlan(blocks: readonly Block[], source: DocumentSource | null): Plan {
  const { pieces, seps } = rangeOf(blocks, source, 0, blocks.length);
  return {
    blocks,
    source,
    head: source ? source.bom + source.lead : '',
    tail: source ? source.trail : '',
    runs: runsOf(pieces, seps),
    link: null,
  };
}

// The plan of a list that shares all but a few blocks with an earlier one:
// the pieces [lo, hi) made anew in place of the earlier plan's [lo, hi + shift).
// A piece or separator depends on the blocks less than MARGIN places away,
// so a window of MARGIN around the change holds every place that can differ,
// and its edge joints lo - 1 and hi - 1 are the earlier plan's too.
function derivedPlan(prev: Plan, blocks: readonly Block[]): Plan | null {
  const before = prev.blocks;
  const shortest = Math.min(before.length, blocks.length);
  let head = 0;
  while (head < shortest && before[head] === blocks[head]) head++;
  let tail = 0;
  while (tail < shortest - head && before[before.length - 1 - tail] === blocks[blocks.length - 1 - tail]) tail++;
  const lo = Math.max(0, head - MARGIN);
  const hi = Math.min(blocks.length, blocks.length - tail + MARGIN);
  if (hi - lo > blocks.length / 2 || blocks.length === 0 || before.length === 0) return null;
  const shift = before.length - blocks.length;
  const range = rangeOf(blocks, prev.source, lo, hi);
  const after = range.seps.slice();
  after.push(hi === blocks.length ? '' : sepAfter(prev.runs, hi - 1 + shift));
  const runs = replacePlaces(prev.runs, lo, hi + shift, range.pieces, after);
  // The oldest link goes, so a long session does not keep every plan it made.
  let oldest: Plan = prev;
  for (let k = 1; k < LINKS_KEPT && oldest.link; k++) oldest = oldest.link.base;
  oldest.link = null;
  return { blocks, source: prev.source, head: prev.head, tail: prev.tail, runs, link: { base: prev, lo, hi, shift } };
}

const recent: Plan[] = [];
const RECENT_PLANS = 8;

export function planOf(doc: BlockDocument): Plan {
  const { blocks, source } = doc;
  const found = recent.find((p) => p.blocks === blocks && p.source === source);
  if (found) return found;
  const prev = recent.find((p) => p.source === source);
  const plan = (prev && derivedPlan(prev, blocks)) || wholePlan(blocks, source);
  recent.unshift(plan);
  if (recent.length > RECENT_PLANS) recent.pop();
  return plan;
}

// The text from the end of piece h - 1 (the head's end where h is 0) to the
// start of piece count - t (the tail's start where t is 0).
function between(plan: Plan, h: number, t: number): string {
  const out: string[] = [];
  eachPiece(plan.runs, Math.max(0, h - 1), pieceCount(plan.runs) - t, (piece, sep, i) => {
    if (i >= h) out.push(piece.text);
    out.push(sep);
  });
  return out.join('');
}

function wholeText(plan: Plan): string {
  return plan.head + between(plan, 0, 0) + plan.tail;
}

let lastText: { blocks: readonly Block[]; source: DocumentSource | null; text: string } | null = null;

/** The document's text: what a save writes and an agent reads. */
export function documentText(doc: BlockDocument): string {
  if (lastText && lastText.blocks === doc.blocks && lastText.source === doc.source) return lastText.text;
  const text = wholeText(planOf(doc));
  lastText = { blocks: doc.blocks, source: doc.source, text };
  return text;
}

/** documentText worked out from nothing kept: what a plan made from an earlier one must equal. */
export function documentTextAnew(doc: BlockDocument): string {
  if (!doc.source) return doc.blocks.map((block) => blockMarkdown(block)).join(PLAIN_SEP);
  return wholeText(wholePlan(doc.blocks, doc.source));
}

/** Some of a document's blocks as markdown of their own (for the clipboard): no file head or tail, line feeds only. */
export function fragmentText(blocks: readonly Block[], source: DocumentSource | null): string {
  return normalized(between(planOf({ blocks, source }), 0, 0));
}

// The pieces [lo, hi) of `after` and [lo, hi + shift) of `before` hold
// every difference, where `before` is one of the plans `after` was made from.
function changedRange(before: Plan, after: Plan): { lo: number; hi: number; shift: number } | null {
  let lo = Infinity;
  let hi = -Infinity;
  let shift = 0;
  for (let p = after; p !== before;) {
    const link = p.link;
    if (!link) return null;
    // In p's places: the windows so far, and this one; then in its base's.
    lo = Math.min(lo, link.lo);
    hi = Math.max(hi, link.hi) + link.shift;
    shift += link.shift;
    p = link.base;
  }
  return lo === Infinity ? null : { lo, hi: hi - shift, shift };
}

// Places [from, to) of a plan, each piece with the separator after it.
function placesOf(plan: Plan, from: number, to: number): { pieces: Piece[]; seps: string[] } {
  const pieces: Piece[] = [];
  const seps: string[] = [];
  eachPiece(plan.runs, from, to, (piece, sep) => {
    pieces.push(piece);
    seps.push(sep);
  });
  return { pieces, seps };
}

// The places both plans share at the start and at the end, with the separators between them.
function sharedEnds(before: Plan, after: Plan): { h: number; t: number } {
  const m = pieceCount(before.runs);
  const n = pieceCount(after.runs);
  // Outside the windows made since `before` everything is shared; plans of
  // different lineage are compared whole. Pieces are shared objects, so
  // each place is one comparison.
  if (before === after) return { h: m, t: 0 };
  const range = changedRange(before, after);
  const h0 = range ? range.lo : 0;
  const t0 = range ? n - range.hi : 0;
  const { pieces: p, seps: s } = placesOf(before, h0, m - t0);
  const { pieces: q, seps: r } = placesOf(after, h0, n - t0);
  const shortest = Math.min(p.length, q.length);
  let h = 0;
  while (h < shortest && p[h] === q[h] && (h === 0 || s[h - 1] === r[h - 1])) h++;
  let t = 0;
  const i = p.length - 1;
  const j = q.length - 1;
  while (t < shortest - h && p[i - t] === q[j - t] && s[i - t] === r[j - t]) t++;
  return { h: h0 + h, t: t0 + t };
}

/** The range of documentText(before) that documentText(after) replaces, where both come from one reading. */
export function planEdit(before: Plan, after: Plan): { from: number; was: string; now: string } {
  if (before.head !== after.head || before.tail !== after.tail) return { from: 0, was: wholeText(before), now: wholeText(after) };
  const m = pieceCount(before.runs);
  const n = pieceCount(after.runs);
  const { h, t } = sharedEnds(before, after);
  // The same text: an empty edit at its end.
  if (h === m && m === n)
    return { from: before.head.length + lengthBefore(before.runs, m) + before.tail.length, was: '', now: '' };
  const from = before.head.length + lengthBefore(before.runs, h) - (h > 0 ? sepAfter(before.runs, h - 1).length : 0);
  return { from, was: between(before, h, t), now: between(after, h, t) };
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

/** Every top-level block with its lines in documentText(doc), until `visit` answers true. */
export function placeBlocks(doc: BlockDocument, visit: (placed: PlacedBlock) => boolean | void): void {
  const plan = planOf(doc);
  let line = 1 + lineBreaks(plan.head);
  eachPiece(plan.runs, 0, pieceCount(plan.runs), (piece, sep, i) => {
    const breaks = lineBreaks(piece.text);
    if (visit({ block: plan.blocks[i], first: line, last: line + breaks, text: piece.text, fromFile: piece.kind === 'source' }))
      return true;
    line += breaks + lineBreaks(sep);
  });
}
