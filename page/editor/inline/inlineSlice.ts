// Pieces of a block's inline markdown for the clipboard: the markdown of a
// selected range (markup it cuts through closed around the piece, links and
// images whole), and a piece put back into a block so that markup split by a
// cut joins again. Pure.
import { markupSpans, type MarkupSpan } from './markupSpans';
import { parseInline } from './parseInline';
import { shownUnits } from './inlineView';
import { splitInline } from './splitInline';
import { joinKeepingLiterals } from './keepLiterals';

/** The markdown of `source`'s range [from, to): balanced, each part keeping the markup it had. */
export function inlineSlice(source: string, from: number, to: number): string {
  const a = Math.max(0, Math.min(from, to, source.length));
  const b = Math.min(source.length, Math.max(from, to));
  if (a === b) return '';
  const { head } = splitInline(source, b);
  return splitInline(head, Math.min(a, head.length)).tail;
}

// Markup that two pieces may each end and begin with and that joins into one.
const JOINABLE = new Set(['strong', 'em', 'del', 'codespan', 'link', 'html']);

const EMPHASIS = new Set(['strong', 'em']);

const shown = (source: string) => shownUnits(parseInline(source)).text;

const joinable = (s: MarkupSpan, text: string) =>
  !s.atomic && JOINABLE.has(s.type) && !(s.type === 'link' && text[s.start] === '<');

function outermost(
  spans: MarkupSpan[],
  pick: (s: MarkupSpan) => boolean,
  better: (a: MarkupSpan, b: MarkupSpan) => boolean,
): MarkupSpan | null {
  let found: MarkupSpan | null = null;
  for (const s of spans) if (pick(s) && (!found || better(s, found))) found = s;
  return found;
}

export interface Joined {
  text: string;
  /** Where `left` ends in `text`. */
  at: number;
}

/**
 * `left` + `right`, where markup closing `left` and the same markup opening
 * `right` ("**a**" + "**b**", "[a](u)" + "[b](u)") become one span.
 */
export function joinInline(left: string, right: string): Joined {
  let l = left;
  let r = right;
  for (;;) {
    // Blanks a split moved out of the markup ("**a** " + "**b**") go back in.
    const lt = l.trimEnd();
    const rt = r.trimStart();
    if (lt === '' || rt === '') break;
    const end = outermost(
      markupSpans(parseInline(lt)),
      (s) => s.end === lt.length,
      (a, b) => a.start < b.start,
    );
    const start = outermost(
      markupSpans(parseInline(rt)),
      (s) => s.start === 0,
      (a, b) => a.end > b.end,
    );
    if (!end || !start || !joinable(end, lt) || !joinable(start, rt)) break;
    if (end.type !== start.type) {
      // "**a *b***" + "***c***": the same emphasis, its markers read in the other nesting.
      const run = /([*_])\1+$/.exec(lt)?.[0];
      if (!run || !EMPHASIS.has(end.type) || !EMPHASIS.has(start.type) || !rt.startsWith(run)) break;
      const nl = lt.slice(0, lt.length - run.length) + l.slice(lt.length);
      const nr = r.slice(0, r.length - rt.length) + rt.slice(run.length);
      // "**a**" + "***b***" joins, "*a*" + "**b**" would leave stray markers.
      if (rt[run.length] === run[0] && shown(nl + nr) !== shown(l + r)) break;
      l = nl;
      r = nr;
      continue;
    }
    const closer = lt.slice(end.innerEnd, end.end);
    const opener = lt.slice(end.start, end.innerStart);
    if (closer !== rt.slice(start.innerEnd, start.end) || opener !== rt.slice(0, start.innerStart)) break;
    l = lt.slice(0, end.innerEnd) + l.slice(lt.length);
    r = r.slice(0, r.length - rt.length) + rt.slice(start.innerStart);
  }
  return joinKeepingLiterals(left, right, { text: l + r, at: l.length });
}

export interface Inserted {
  content: string;
  /** Offset just after the inserted piece. */
  caret: number;
}

/**
 * `piece` put into `source` at `at`. Plain text goes in as typed, taking the
 * markup around it; a piece with markup of its own keeps just that: the source
 * is split there and the piece joined to both parts.
 */
export function insertInline(source: string, at: number, piece: string): Inserted {
  const c = Math.max(0, Math.min(at, source.length));
  if (markupSpans(parseInline(piece)).length === 0)
    return { content: source.slice(0, c) + piece + source.slice(c), caret: c + piece.length };
  const { head, tail } = splitInline(source, c);
  const first = joinInline(head, piece);
  const whole = joinInline(first.text, tail);
  return { content: whole.text, caret: whole.at };
}
