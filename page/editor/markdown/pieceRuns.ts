// A document's pieces, each with the separator after it (the last one's is
// empty), kept in runs of a few hundred. A plan after a key shares every run
// but the one or two the key touched, so typing in a long document copies a
// few hundred places, not all of them, and finds where a place starts in the
// text from the runs' lengths.
import type { Piece } from './documentPieces';

const RUN = 256;

interface Run {
  readonly pieces: readonly Piece[];
  readonly seps: readonly string[];
  /** The text length of the run's pieces and separators. */
  readonly length: number;
}

export interface PieceRuns {
  readonly runs: readonly Run[];
  /** firsts[k]: the place of run k's first piece; firsts[runs.length]: the count. */
  readonly firsts: Int32Array;
  /** starts[k]: the text length of the runs before run k. */
  readonly starts: Float64Array;
}

function makeRun(pieces: readonly Piece[], seps: readonly string[]): Run {
  let length = 0;
  for (let i = 0; i < pieces.length; i++) length += pieces[i].text.length + seps[i].length;
  return { pieces, seps, length };
}

function withRuns(runs: Run[]): PieceRuns {
  const firsts = new Int32Array(runs.length + 1);
  const starts = new Float64Array(runs.length + 1);
  for (let k = 0; k < runs.length; k++) {
    firsts[k + 1] = firsts[k] + runs[k].pieces.length;
    starts[k + 1] = starts[k] + runs[k].length;
  }
  return { runs, firsts, starts };
}

function cut(pieces: readonly Piece[], seps: readonly string[], into: Run[]): void {
  for (let i = 0; i < pieces.length; i += RUN) into.push(makeRun(pieces.slice(i, i + RUN), seps.slice(i, i + RUN)));
}

/** The runs of pieces with `seps[i]` after piece i (seps one shorter than pieces). */
export function runsOf(pieces: readonly Piece[], seps: readonly string[]): PieceRuns {
  const runs: Run[] = [];
  cut(pieces, [...seps, ''], runs);
  return withRuns(runs);
}

export function pieceCount(r: PieceRuns): number {
  return r.firsts[r.runs.length];
}

// The run that holds place i (i < count).
function runOf(r: PieceRuns, i: number): number {
  let lo = 0;
  let hi = r.runs.length - 1;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (r.firsts[mid] <= i) lo = mid;
    else hi = mid - 1;
  }
  return lo;
}

/** Calls visit(piece, separator after it, place) for the places [from, to), until it answers true. */
export function eachPiece(
  r: PieceRuns,
  from: number,
  to: number,
  visit: (piece: Piece, sep: string, i: number) => boolean | void,
): void {
  if (from >= to) return;
  for (let k = runOf(r, from); k < r.runs.length && r.firsts[k] < to; k++) {
    const run = r.runs[k];
    const first = r.firsts[k];
    for (let j = Math.max(0, from - first); j < run.pieces.length && first + j < to; j++)
      if (visit(run.pieces[j], run.seps[j], first + j) === true) return;
  }
}

/** The separator after piece i ('' after the last). */
export function sepAfter(r: PieceRuns, i: number): string {
  const k = runOf(r, i);
  return r.runs[k].seps[i - r.firsts[k]];
}

/** The text length of places [0, i), each piece with the separator after it. */
export function lengthBefore(r: PieceRuns, i: number): number {
  if (i >= pieceCount(r)) return r.starts[r.runs.length];
  const k = runOf(r, i);
  const run = r.runs[k];
  let length = r.starts[k];
  for (let j = 0; j < i - r.firsts[k]; j++) length += run.pieces[j].text.length + run.seps[j].length;
  return length;
}

/** The runs with places [from, to) replaced by `pieces`, seps[i] after pieces[i]. */
export function replacePlaces(
  r: PieceRuns,
  from: number,
  to: number,
  pieces: readonly Piece[],
  seps: readonly string[],
): PieceRuns {
  const count = pieceCount(r);
  // The runs that hold the places from - 1 to `to`, made anew; the others are shared.
  const k0 = count === 0 ? 0 : runOf(r, Math.max(0, Math.min(from, count - 1)));
  const k1 = Math.max(k0, count === 0 ? 0 : runOf(r, Math.max(0, Math.min(to, count) - 1)) + 1);
  const p: Piece[] = [];
  const s: string[] = [];
  for (let k = k0; k < k1; k++) {
    const run = r.runs[k];
    for (let j = 0, end = Math.min(run.pieces.length, from - r.firsts[k]); j < end; j++) {
      p.push(run.pieces[j]);
      s.push(run.seps[j]);
    }
  }
  for (let i = 0; i < pieces.length; i++) {
    p.push(pieces[i]);
    s.push(seps[i]);
  }
  for (let k = k0; k < k1; k++) {
    const run = r.runs[k];
    for (let j = Math.max(0, to - r.firsts[k]); j < run.pieces.length; j++) {
      p.push(run.pieces[j]);
      s.push(run.seps[j]);
    }
  }
  const runs = r.runs.slice(0, k0);
  cut(p, s, runs);
  for (let k = k1; k < r.runs.length; k++) runs.push(r.runs[k]);
  return withRuns(runs);
}
