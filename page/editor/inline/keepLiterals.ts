// An edit must not change what the rest of a block shows: taking the x out of
// `del**ta *delta**x*`, or typing between the stars of `**a** b** c`, pairs
// stars that showed as text. Such stars are escaped in the edited source.
import { parseInline } from './parseInline';
import { shownMarks, showsEdited, type ShownMarks } from './shownMarks';
import { shownUnits } from './inlineView';

const MARKER = /[*_~`]/;

const shown = (source: string) => shownUnits(parseInline(source)).text;

export interface Kept {
  content: string;
  /** Where the end of the inserted text is in `content`. */
  caret: number;
}

// Fewest first, nearest the edit first: escaping one star changes how the others pair.
const MOST_ESCAPES = 3;
const NEAREST = 8;

function escapedEdit(source: string, from: number, to: number, text: string, escaped: Set<number>): Kept {
  let content = '';
  let caret = 0;
  for (let i = 0; i <= source.length; i++) {
    if (i === from) {
      content += text;
      caret = content.length;
    }
    if (i < source.length && (i < from || i >= to)) content += (escaped.has(i) ? '\\' : '') + source[i];
  }
  return { content, caret };
}

function* subsets(items: number[], size: number, first = 0): Generator<number[]> {
  if (size === 0) yield [];
  else
    for (let i = first; i <= items.length - size; i++)
      for (const rest of subsets(items, size - 1, i + 1)) yield [items[i], ...rest];
}

/**
 * `source` with [from, to) replaced by `text`, shown as `want`: as it is when it
 * shows so, else with the fewest of the marker characters it showed as text
 * escaped; one that keeps the marks of the rest before one that does not;
 * null when no such escape shows `want`.
 */
export function editKeepingLiterals(source: string, from: number, to: number, text: string, want: string): Kept | null {
  const literal: number[] = [];
  const { owns } = shownUnits(parseInline(source));
  for (const [a, b] of owns) if (b === a + 1 && MARKER.test(source[a]) && (a < from || a >= to)) literal.push(a);
  // The shown characters before and after the edit, which keep their marks.
  const head = owns.filter(([, end]) => end <= from).length;
  const tail = owns.filter(([start]) => start >= to).length;
  const before = shownMarks(source);
  const typed = want.slice(head, want.length - tail);
  let textOnly: Kept | null = null;
  const distance = (i: number) => (i < from ? from - i : i - to);
  literal.sort((x, y) => distance(x) - distance(y));
  literal.length = Math.min(literal.length, NEAREST);
  for (let size = 0; size <= Math.min(MOST_ESCAPES, literal.length); size++) {
    for (const picked of subsets(literal, size)) {
      const kept = escapedEdit(source, from, to, text, new Set(picked));
      if (shown(kept.content) !== want) continue;
      if (showsEdited(before, head, owns.length - tail, typed, kept.content)) return kept;
      textOnly ??= kept;
    }
  }
  return textOnly;
}

// The marker characters `source` shows as text.
function literalMarkers(source: string): number[] {
  const out: number[] = [];
  for (const [a, b] of shownUnits(parseInline(source)).owns) if (b === a + 1 && MARKER.test(source[a])) out.push(a);
  return out;
}

const sameShown = (x: ShownMarks, y: ShownMarks) =>
  x.text === y.text && x.marks.length === y.marks.length && x.marks.every((m, k) => m === y.marks[k]);

// Where `source` escapes a marker character: the offsets of the backslashes.
function escapedMarkers(source: string): number[] {
  const out: number[] = [];
  for (const [a, b] of shownUnits(parseInline(source)).owns)
    if (b === a + 2 && source[a] === '\\' && MARKER.test(source[a + 1])) out.push(a);
  return out;
}

/**
 * `joined`, the text `left` + `right` joined with `left` ending at `at`,
 * showing what the two showed one after the other: a star shown as text
 * ending `left` would pair with markup opening `right`, so the fewest marker
 * characters are escaped, or escapes the join leaves needless dropped (`***`
 * and a pasted `\***` give `******`). As it was when no such change does so.
 */
export function joinKeepingLiterals(
  left: string,
  right: string,
  joined: { text: string; at: number },
): { text: string; at: number } {
  const l = shownMarks(left);
  const r = shownMarks(right);
  const want: ShownMarks = { text: l.text + r.text, marks: [...l.marks, ...r.marks] };
  if (sameShown(shownMarks(joined.text), want)) return joined;
  const { text, at } = joined;
  const head = text.slice(0, at);
  const tail = text.slice(at);
  const distance = (i: number) => (i < at ? at - i : i - at);
  const nearest = (offsets: number[], n: number) => offsets.sort((x, y) => distance(x) - distance(y)).slice(0, n);
  const shift = (offsets: number[]) => offsets.map((i) => i + head.length);
  // A change is an offset: a backslash to drop (negative, less one) or a marker to escape.
  const changes = [
    ...nearest([...escapedMarkers(head), ...shift(escapedMarkers(tail))], MOST_ESCAPES).map((i) => -i - 1),
    ...nearest([...literalMarkers(head), ...shift(literalMarkers(tail))], NEAREST),
  ];
  for (let size = 1; size <= Math.min(MOST_ESCAPES, changes.length); size++) {
    for (const picked of subsets(changes, size)) {
      const drop = new Set(picked.filter((c) => c < 0).map((c) => -c - 1));
      const escape = new Set(picked.filter((c) => c >= 0));
      let content = '';
      let caret = 0;
      for (let i = 0; i < text.length; i++) {
        if (i === at) caret = content.length;
        if (!drop.has(i)) content += (escape.has(i) ? '\\' : '') + text[i];
      }
      if (at === text.length) caret = content.length;
      if (sameShown(shownMarks(content), want)) return { text: content, at: caret };
    }
  }
  return joined;
}
