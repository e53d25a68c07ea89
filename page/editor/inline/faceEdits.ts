// Edits made on what a block shows, carried out on its inline source: deleting
// one shown character and toggling bold or italic over shown characters. Both
// read the one parse; neither leaves a marker alone or markup emptied. Pure.
import { editKeepingLiterals } from './keepLiterals';
import { markupSpans, type MarkupSpan } from './markupSpans';
import { parseInline, type InlineNode } from './parseInline';
import { deleteRewritingMarkers } from './rewriteMarkers';
import { shownMarks, showsEdited, type ShownMarks } from './shownMarks';
import { IMAGE_UNIT, shownUnits, type ShownUnits } from './inlineView';

export type Deleted = { content: string; caret: number } | { image: number };

function unitsInside(units: ShownUnits, start: number, end: number): number {
  let n = 0;
  for (const [from, to] of units.owns) if (from >= start && to <= end && to > from) n++;
  return n;
}

/** Removes shown character `unit` of `source`; an image is answered by its index, for the image deletion. */
export function deleteShown(source: string, unit: number): Deleted | null {
  const parse = parseInline(source);
  const units = shownUnits(parse);
  if (unit < 0 || unit >= units.text.length) return null;
  if (units.text[unit] === IMAGE_UNIT) {
    const index = parse.images.findIndex((img) => img.start === units.owns[unit][0]);
    return index < 0 ? null : { image: index };
  }
  let [from, to] = units.owns[unit];
  const group = units.groups[unit];
  // Markup that would show nothing after the deletion goes with the character: the outermost such.
  const holders: [number, number][] = markupSpans(parse)
    .filter((s: MarkupSpan) => !s.atomic && s.innerStart <= from && to <= s.innerEnd)
    .map((s) => [s.start, s.end, s.innerStart, s.innerEnd] as const)
    .filter(([, , is, ie]) => unitsInside(units, is, ie) <= 1)
    .map(([s, e]) => [s, e]);
  if (group && unitsInside(units, group[0], group[1]) <= 1) holders.push(group);
  for (const [s, e] of holders) {
    if (s <= from && e >= to) {
      from = Math.min(from, s);
      to = Math.max(to, e);
    }
  }
  // Like spans the deletion brings together (`*a* *b*` less the space) become one:
  // their markers side by side would read as other markup.
  const spans = markupSpans(parse);
  const left = spans.find((s) => !s.atomic && s.type !== 'html' && s.end === from && s.innerEnd < from);
  const marker = left && source.slice(left.innerEnd, left.end);
  const right =
    left &&
    spans.find((s) => !s.atomic && s.type === left.type && s.start === to && source.slice(s.start, s.innerStart) === marker);
  if (left && right) return { content: source.slice(0, left.innerEnd) + source.slice(right.innerStart), caret: left.innerEnd };
  const want = units.text.slice(0, unit) + units.text.slice(unit + 1);
  const kept = editKeepingLiterals(source, from, to, '', want);
  const before = shownMarks(source);
  if (kept && showsEdited(before, unit, unit + 1, '', kept.content)) return kept;
  return (
    deleteRewritingMarkers(source, from, to, before, unit) ??
    spaceMovedOut(source, from, to, before, unit) ??
    kept ?? { content: source.slice(0, from) + source.slice(to), caret: from }
  );
}

// A closing marker after a space closes nothing: with the `e` of `*one *e***`
// gone the outer star would follow the space and pair with the star shown as
// text. Emphasis on a space does not show, so the space goes past the markers
// that close after it (`*one* *`); the same for a space after opening markers.
function spaceMovedOut(
  source: string,
  from: number,
  to: number,
  before: ShownMarks,
  unit: number,
): { content: string; caret: number } | null {
  const space = /\s+$/.exec(source.slice(0, from))?.[0] ?? '';
  const closers = /^[*_~]+/.exec(source.slice(to))?.[0] ?? '';
  for (let k = closers.length; space && k > 0; k--) {
    const content = source.slice(0, from - space.length) + source.slice(to, to + k) + space + source.slice(to + k);
    if (showsEdited(before, unit, unit + 1, '', content)) return { content, caret: from + k };
  }
  const after = /^\s+/.exec(source.slice(to))?.[0] ?? '';
  const openers = /[*_~]+$/.exec(source.slice(0, from))?.[0] ?? '';
  for (let k = openers.length; after && k > 0; k--) {
    const at = from - k;
    const content = source.slice(0, at) + after + source.slice(at, from) + source.slice(to + after.length);
    if (showsEdited(before, unit, unit + 1, '', content)) return { content, caret: at };
  }
  return null;
}

/**
 * Removes shown characters [from, to) of `source` one after another, each as
 * deleteShown does: markup they leave showing nothing goes with them. An image
 * among them is answered by its index; null when nothing could go.
 */
export function deleteShownRange(source: string, from: number, to: number): Deleted | null {
  let content = source;
  let caret: number | null = null;
  const length = shownUnits(parseInline(source)).text.length;
  for (let removed = 0; removed < to - from;) {
    const done = deleteShown(content, from);
    if (!done || 'image' in done) return caret === null ? done : { content, caret };
    const left = shownUnits(parseInline(done.content)).text.length;
    if (left >= length - removed) break;
    removed = length - left;
    ({ content, caret } = done);
  }
  return caret === null ? null : { content, caret };
}

/**
 * Removes source [from, to) of a block showing its source, and the markup the
 * removal leaves showing nothing: the last letter of `**b**` takes its stars.
 */
export function deleteSource(source: string, from: number, to: number): { content: string; caret: number } {
  const parse = parseInline(source);
  const units = shownUnits(parse);
  const spans = markupSpans(parse).filter((s) => !s.atomic);
  // Whether anything shown inside [start, end) stays.
  const keepsShown = (start: number, end: number) =>
    units.owns.some(([f, t]) => f >= start && t <= end && t > f && (t <= from || f >= to));
  let [a, b] = [from, to];
  for (let grown = true; grown;) {
    grown = false;
    for (const s of spans) {
      if (s.start < a || s.end > b) {
        if (s.innerStart <= a && b <= s.innerEnd && !keepsShown(s.innerStart, s.innerEnd)) {
          [a, b] = [s.start, s.end];
          grown = true;
        }
      }
    }
  }
  return { content: source.slice(0, a) + source.slice(b), caret: a };
}

export type Mark = 'strong' | 'em';

const MARKERS: Record<Mark, string> = { strong: '**', em: '*' };
const SPACE = /\s/;

export interface Toggled {
  content: string;
  /** The source of the selected shown text after the toggle. */
  from: number;
  to: number;
}

function markedBy(spans: MarkupSpan[], mark: Mark, own: [number, number]): boolean {
  return spans.some((s) => s.type === mark && s.innerStart <= own[0] && own[1] <= s.innerEnd);
}

// The selected shown characters without white space at either end.
function core(units: ShownUnits, from: number, to: number): [number, number] | null {
  let first = Math.max(0, from);
  let last = Math.min(units.text.length, to) - 1;
  while (first <= last && SPACE.test(units.text[first])) first++;
  while (last >= first && SPACE.test(units.text[last])) last--;
  return first <= last ? [first, last] : null;
}

class Edit {
  private readonly keep: Uint8Array;
  private readonly inserts = new Map<number, string>();
  constructor(private readonly source: string) {
    this.keep = new Uint8Array(source.length).fill(1);
  }
  drop(start: number, end: number): void {
    this.keep.fill(0, start, end);
  }
  insert(at: number, text: string): void {
    this.inserts.set(at, (this.inserts.get(at) ?? '') + text);
  }
  result(): string {
    let out = '';
    for (let i = 0; i <= this.source.length; i++) {
      out += this.inserts.get(i) ?? '';
      if (i < this.source.length && this.keep[i]) out += this.source[i];
    }
    return out;
  }
}

const opener = (source: string, s: MarkupSpan) => source.slice(s.start, s.innerStart);
const closer = (source: string, s: MarkupSpan) => source.slice(s.innerEnd, s.end);
const trailingSpace = (text: string) => /\s*$/.exec(text)![0].length;
const leadingSpace = (text: string) => /^\s*/.exec(text)![0].length;

// The selection loses the mark; parts of a marked span outside it keep theirs.
function unmark(source: string, spans: MarkupSpan[], mark: Mark, a: number, b: number): string {
  const edit = new Edit(source);
  for (const s of spans) {
    if (s.type !== mark || s.innerEnd <= a || b <= s.innerStart) continue;
    const left = source.slice(s.innerStart, Math.max(s.innerStart, a));
    const right = source.slice(Math.min(s.innerEnd, b), s.innerEnd);
    if (left.trim() === '') edit.drop(s.start, s.innerStart);
    else edit.insert(a - trailingSpace(left), closer(source, s));
    if (right.trim() === '') edit.drop(s.innerEnd, s.end);
    else edit.insert(b + leadingSpace(right), opener(source, s));
  }
  return edit.result();
}

// Links, images and code spans are never cut; markup of the same mark merges.
function widen(spans: MarkupSpan[], mark: Mark, a: number, b: number): [number, number] {
  for (let moved = true; moved;) {
    moved = false;
    for (const s of spans) {
      if (s.end <= a || b <= s.start || (s.start >= a && s.end <= b)) continue;
      const nested = s.innerStart <= a && b <= s.innerEnd;
      const coversInner = a <= s.innerStart && s.innerEnd <= b;
      let grow = false;
      if (s.type === 'image' || s.type === 'codespan' || s.atomic) grow = true;
      else if (s.type === 'link' || s.type === mark) grow = !nested || coversInner;
      else grow = coversInner;
      if (grow) {
        a = Math.min(a, s.start);
        b = Math.max(b, s.end);
        moved = true;
      }
    }
  }
  return [a, b];
}

// The mark goes around [a, b); markup it crosses is closed and opened again at its edges.
function markRange(source: string, spans: MarkupSpan[], mark: Mark, a: number, b: number): string {
  const edit = new Edit(source);
  const marker = MARKERS[mark];
  for (const s of spans)
    if (s.type === mark && s.start >= a && s.end <= b) {
      edit.drop(s.start, s.innerStart);
      edit.drop(s.innerEnd, s.end);
    }
  const atA = spans
    .filter((s) => !s.atomic && s.innerStart < a && a < s.innerEnd && s.innerEnd < b)
    .sort((x, y) => y.start - x.start);
  const atB = spans
    .filter((s) => !s.atomic && a < s.innerStart && s.innerStart < b && b < s.innerEnd)
    .sort((x, y) => y.start - x.start);
  if (atA.length > 0) {
    const gap = trailingSpace(source.slice(Math.max(...atA.map((s) => s.innerStart)), a));
    edit.insert(a - gap, atA.map((s) => closer(source, s)).join(''));
  }
  edit.insert(
    a,
    marker +
      atA
        .map((s) => opener(source, s))
        .reverse()
        .join(''),
  );
  edit.insert(
    b,
    atB.map((s) => closer(source, s)).join('') +
      marker +
      atB
        .map((s) => opener(source, s))
        .reverse()
        .join(''),
  );
  return edit.result();
}

/**
 * Bold or italic over shown characters [from, to) of `source`: taken off when
 * every one of them has it, else put around exactly them. Null when the change
 * could not keep the shown text as it was.
 */
// An address shown as a link without brackets ("https://x.org", "<https://x.org>")
// is never cut: a marker inside it would end the link there.
function bareLinks(nodes: InlineNode[], out: MarkupSpan[] = []): MarkupSpan[] {
  for (const n of nodes) {
    if (n.type === 'link' && !n.token.raw.startsWith('[')) {
      out.push({ type: 'link', start: n.start, end: n.end, innerStart: n.start, innerEnd: n.end, atomic: true });
    } else bareLinks(n.children, out);
  }
  return out;
}

export function toggleMark(source: string, from: number, to: number, mark: Mark): Toggled | null {
  const parse = parseInline(source);
  const units = shownUnits(parse);
  const picked = core(units, from, to);
  if (!picked) return null;
  const [first, last] = picked;
  const spans = markupSpans(parse);
  let a = units.groups[first]?.[0] ?? units.owns[first][0];
  let b = units.groups[last]?.[1] ?? units.owns[last][1];
  const selected = units.owns.slice(first, last + 1).filter((_o, i) => !SPACE.test(units.text[first + i]));
  const wholly = selected.every((own) => markedBy(spans, mark, own));
  if (!wholly) [a, b] = widen([...spans, ...bareLinks(parse.nodes)], mark, a, b);
  const content = wholly ? unmark(source, spans, mark, a, b) : markRange(source, spans, mark, a, b);
  const after = shownUnits(parseInline(content));
  if (after.text !== units.text) return null;
  const afterSpans = markupSpans(parseInline(content));
  const done = after.owns
    .slice(first, last + 1)
    .every((own, i) => SPACE.test(after.text[first + i]) || markedBy(afterSpans, mark, own) !== wholly);
  if (!done) return null;
  return { content, from: after.owns[first][0], to: after.owns[last][1] };
}
