// Where each top-level row stands in the column, whether it is built or not:
// built rows are measured, the others estimated from their text. The column
// builds only the rows near the screen; the gaps between built rows are
// blank boxes as tall as the rows they stand for, with the rows' collapsing
// margins folded in, so the scroll bar and every built row sit where the whole
// column would put them.
import type { Block } from '../model/block';

export interface Margins {
  top: number;
  bottom: number;
}

/** A run of built rows [from, to) of the top-level list. */
export interface Segment {
  from: number;
  to: number;
}

/** What the column builds: runs of rows and the blank height before each, and after the last. */
export interface RowPlan {
  segments: Segment[];
  gapsBefore: number[];
  gapAfter: number;
}

// Used until a row of the type has been measured.
const DEFAULT_LINE = 28;
const CHARS_PER_PIXEL = 1 / 8;

// A row that shows an image is as tall as the image: it is averaged only with
// other such rows, so one tall picture leaves the estimate of plain text alone.
const IMAGE = /!\[|<img/i;
function kindOf(block: Block): string {
  return IMAGE.test(block.content) ? `${block.type} image` : block.type;
}

// Lines follow what a row shows: a link's address takes no room, and how much
// of a row addresses take differs row by row. Other markers stay counted, for
// the room their faces take (bold is wider, code is padded).
const LINK_ADDRESS = /\]\([^)\n]*\)/g;
function shownLength(text: string): number {
  return text.replace(LINK_ADDRESS, '').length;
}

function linesOf(block: Block, charsPerLine: number): number {
  if (block.type === 'divider') return 1;
  if (block.type === 'table') return Math.max(1, block.rows?.length ?? 1);
  if (block.type === 'code') {
    let n = 1;
    for (let i = block.content.indexOf('\n'); i >= 0; i = block.content.indexOf('\n', i + 1)) n++;
    return n;
  }
  let n = block.type === 'toggle' && !block.collapsed ? 1 + countBlocks(block.children) : 0;
  for (const part of block.content.split('\n')) n += Math.max(1, Math.ceil(shownLength(part) / charsPerLine));
  return n;
}

function countBlocks(list: Block[] | undefined): number {
  let n = 0;
  for (const b of list ?? []) n += 1 + (b.type === 'toggle' && !b.collapsed ? countBlocks(b.children) : 0);
  return n;
}

interface Measure {
  kind: string;
  height: number;
  lines: number;
}

export class RowGeometry {
  // Kept across edits of the block: a built row is measured again whenever its size changes.
  private measured = new Map<string, Measure>();
  // Per kind of row: the measured height and estimated lines of every measured row, summed.
  private perType = new Map<string, { height: number; lines: number }>();
  // What each measured row adds to those sums. A row measured again (it grew
  // under typing) is folded in only when a new row is measured: until then the
  // estimates, and so the blank gaps, stay as they are and a key that wraps a
  // line builds nothing anew.
  private counted = new Map<string, Measure>();
  private unfolded = new Set<string>();
  private margins = new Map<string, Margins>();
  private charsPerLine = 90;
  // What a block's text says about its height, read once per text: every plan
  // walks the whole list, and an unchanged block is the same object with the same text.
  private shapes = new WeakMap<
    Block,
    { type: string; content: string; rows: Block['rows']; cpl: number; kind: string; lines: number }
  >();
  // One pass over the list serves every reader until a height, a margin or the
  // width changes: a scroll or a key reads the tops several times over.
  private version = 0;
  private laidOut: {
    blocks: readonly Block[];
    version: number;
    at: { tops: Float64Array; heights: Float64Array; total: number };
  } | null = null;
  private marginsMissing = false;

  /** `readMargins` answers null while there is no column to read them from. */
  constructor(private readMargins: (type: string) => Margins | null) {}

  /** The column's width changed: rows wrap differently, so what was measured no longer holds. */
  setWidth(width: number): void {
    const cpl = Math.max(20, Math.floor(width * CHARS_PER_PIXEL));
    if (cpl === this.charsPerLine) return;
    this.charsPerLine = cpl;
    this.version++;
    this.measured.clear();
    this.perType.clear();
    this.counted.clear();
    this.unfolded.clear();
  }

  private shapeOf(block: Block): { kind: string; lines: number } {
    // A toggle's lines count its children, which its own text does not show.
    if (block.type === 'toggle') return { kind: kindOf(block), lines: linesOf(block, this.charsPerLine) };
    const known = this.shapes.get(block);
    if (
      known &&
      known.type === block.type &&
      known.content === block.content &&
      known.rows === block.rows &&
      known.cpl === this.charsPerLine
    )
      return known;
    const { type, content, rows } = block;
    const shape = { type, content, rows, cpl: this.charsPerLine, kind: kindOf(block), lines: linesOf(block, this.charsPerLine) };
    this.shapes.set(block, shape);
    return shape;
  }

  measure(block: Block, height: number): boolean {
    const { kind, lines } = this.shapeOf(block);
    const old = this.measured.get(block.id);
    if (old && old.kind === kind && Math.abs(old.height - height) < 0.5) return false;
    this.version++;
    const now = { kind, height, lines };
    this.measured.set(block.id, now);
    if (old && old.kind === kind) {
      this.unfolded.add(block.id);
      return true;
    }
    this.fold();
    this.uncount(block.id);
    this.count(block.id, now);
    return true;
  }

  private count(id: string, m: Measure): void {
    const sum = this.perType.get(m.kind) ?? { height: 0, lines: 0 };
    sum.height += m.height;
    sum.lines += m.lines;
    this.perType.set(m.kind, sum);
    this.counted.set(id, m);
  }

  private uncount(id: string): void {
    const c = this.counted.get(id);
    if (!c) return;
    const sum = this.perType.get(c.kind);
    if (sum) {
      sum.height -= c.height;
      sum.lines -= c.lines;
    }
    this.counted.delete(id);
  }

  private fold(): void {
    for (const id of this.unfolded) {
      const m = this.measured.get(id);
      this.uncount(id);
      if (m) this.count(id, m);
    }
    this.unfolded.clear();
  }

  /** Forgets rows that left the document. */
  retain(ids: Iterable<string>): void {
    const keep = new Set(ids);
    for (const id of this.measured.keys()) {
      if (keep.has(id)) continue;
      this.version++;
      this.uncount(id);
      this.unfolded.delete(id);
      this.measured.delete(id);
    }
  }

  height(block: Block): number {
    const { kind, lines } = this.shapeOf(block);
    const m = this.measured.get(block.id);
    if (m && m.kind === kind) return m.height;
    // An image row no other has been measured like: as its text would be.
    const sum = this.perType.get(kind) ?? this.perType.get(block.type);
    const perLine = sum && sum.lines > 0 ? sum.height / sum.lines : DEFAULT_LINE;
    return perLine * lines;
  }

  marginsOf(type: string): Margins {
    const known = this.margins.get(type);
    if (known) return known;
    const m = this.readMargins(type);
    if (!m) {
      this.marginsMissing = true;
      return { top: 0, bottom: 0 };
    }
    this.margins.set(type, m);
    this.version++;
    return m;
  }

  /** Top of each row in the column, and the column's height (rows' margins stay inside it). */
  tops(blocks: readonly Block[]): { tops: Float64Array; heights: Float64Array; total: number } {
    const last = this.laidOut;
    if (last && last.blocks === blocks && last.version === this.version) return last.at;
    this.marginsMissing = false;
    const at = this.layOut(blocks);
    // Margins not yet readable are read again next time.
    this.laidOut = this.marginsMissing ? null : { blocks, version: this.version, at };
    return at;
  }

  private layOut(blocks: readonly Block[]): { tops: Float64Array; heights: Float64Array; total: number } {
    const n = blocks.length;
    const tops = new Float64Array(n);
    const heights = new Float64Array(n);
    let y = 0;
    let below = 0;
    for (let i = 0; i < n; i++) {
      const m = this.marginsOf(blocks[i].type);
      y += i === 0 ? m.top : Math.max(below, m.top);
      tops[i] = y;
      heights[i] = this.height(blocks[i]);
      y += heights[i];
      below = m.bottom;
    }
    return { tops, heights, total: n > 0 ? y + below : 0 };
  }

  /**
   * The rows to build for the column's part [from, to) (in pixels from its top),
   * the rows at `pinned` indices and the rows within `ends` pixels of either end
   * of the column, with the blank height each gap needs.
   */
  plan(blocks: readonly Block[], from: number, to: number, pinned: Iterable<number>, ends = 0): RowPlan {
    const { tops, heights, total } = this.tops(blocks);
    const n = blocks.length;
    // The screen never stands past the end: a list that became shorter shows its end.
    if (from >= total) [from, to] = [Math.max(0, total - Math.max(to - from, 1)), total];
    const built = new Uint8Array(n);
    // The first row that ends below `from`, up to the first that starts below `to`.
    let i = lowerBound(tops, heights, from);
    for (; i < n && tops[i] < to; i++) built[i] = 1;
    for (const p of pinned) if (p >= 0 && p < n) built[p] = 1;
    if (ends > 0) {
      for (let k = 0; k < n && tops[k] < ends; k++) built[k] = 1;
      for (let k = n - 1; k >= 0 && tops[k] + heights[k] > total - ends; k--) built[k] = 1;
    }
    const segments: Segment[] = [];
    for (let k = 0; k < n; k++) {
      if (!built[k]) continue;
      const start = k;
      while (k < n && built[k]) k++;
      segments.push({ from: start, to: k });
    }
    const gapsBefore: number[] = [];
    let end = 0; // where the last built row's margin box ends
    for (const s of segments) {
      const first = blocks[s.from];
      const top = tops[s.from] - this.marginsOf(first.type).top;
      gapsBefore.push(Math.max(0, top - end));
      const last = blocks[s.to - 1];
      end = tops[s.to - 1] + heights[s.to - 1] + this.marginsOf(last.type).bottom;
    }
    return { segments, gapsBefore, gapAfter: Math.max(0, total - end) };
  }
}

/** Whether the built rows of `plan` cover the column's part [from, to) with no gap, the column's own ends counted as covered. */
export function covers(g: RowGeometry, blocks: readonly Block[], plan: RowPlan, from: number, to: number): boolean {
  const { tops, heights } = g.tops(blocks);
  return plan.segments.some((s) => {
    const start = s.from === 0 ? -Infinity : tops[s.from] - g.marginsOf(blocks[s.from].type).top;
    const last = s.to - 1;
    const end = s.to >= blocks.length ? Infinity : tops[last] + heights[last] + g.marginsOf(blocks[last].type).bottom;
    return start <= from && end >= to;
  });
}

function lowerBound(tops: Float64Array, heights: Float64Array, y: number): number {
  let lo = 0;
  let hi = tops.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (tops[mid] + heights[mid] <= y) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

export function samePlan(a: RowPlan, b: RowPlan): boolean {
  if (a.segments.length !== b.segments.length || Math.abs(a.gapAfter - b.gapAfter) >= 0.5) return false;
  for (let i = 0; i < a.segments.length; i++) {
    if (a.segments[i].from !== b.segments[i].from || a.segments[i].to !== b.segments[i].to) return false;
    if (Math.abs(a.gapsBefore[i] - b.gapsBefore[i]) >= 0.5) return false;
  }
  return true;
}
