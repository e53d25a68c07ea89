// Splitting a block's inline source in two, as Enter and a paste of several
// lines do: markup the split falls inside is closed at the end of the first
// part and opened again at the start of the second, so each part shows the
// text it got with the markup that text had. Pure.
import { parseInline } from './parseInline';
import { markupSpans, type MarkupSpan } from './markupSpans';

export interface SplitSource {
  head: string;
  tail: string;
}

const SPACE_OUTSIDE = new Set(['em', 'strong', 'del', 'link']);

const inside = (s: MarkupSpan, at: number) => s.start < at && at < s.end;
const blank = (text: string) => text.trim() === '';

// An autolink's text is its address: split, it would link neither part.
function autolinkAt(source: string, spans: MarkupSpan[], at: number): MarkupSpan | undefined {
  return spans.find((s) => s.type === 'link' && source[s.start] === '<' && s.innerStart < at && at < s.innerEnd);
}

// The split never falls between a marker and its text, nor inside an image or a tag:
// it moves out to the edge of that markup.
function settle(source: string, spans: MarkupSpan[], offset: number): number {
  let at = offset;
  for (let round = 0, moved = true; moved && round <= spans.length; round++) {
    moved = false;
    for (const s of spans) {
      if (!inside(s, at)) continue;
      let to: number | null = null;
      if (s.atomic || s.type === 'image') to = at - s.start <= s.end - at ? s.start : s.end;
      else if (at <= s.innerStart || blank(source.slice(s.innerStart, at))) to = s.start;
      else if (at >= s.innerEnd || blank(source.slice(at, s.innerEnd))) to = s.end;
      if (to !== null) {
        at = to;
        moved = true;
      }
    }
  }
  return at;
}

/** `source` split at `offset` into two parts that each keep the markup around them. */
export function splitInline(source: string, offset: number): SplitSource {
  const spans = markupSpans(parseInline(source));
  const start = Math.min(Math.max(0, offset), source.length);
  const auto = autolinkAt(source, spans, start);
  if (auto) {
    const unlinked = source.slice(0, auto.start) + source.slice(auto.innerStart, auto.innerEnd) + source.slice(auto.end);
    return splitInline(unlinked, start - (auto.innerStart - auto.start));
  }
  const at = settle(source, spans, start);
  const open = spans
    .filter((s) => !s.atomic && s.innerStart < at && at < s.innerEnd)
    .sort((a, b) => a.start - b.start || b.end - a.end);
  if (open.length === 0) return { head: source.slice(0, at), tail: source.slice(at) };
  const closers = open
    .map((s) => source.slice(s.innerEnd, s.end))
    .reverse()
    .join('');
  const openers = open.map((s) => source.slice(s.start, s.innerStart)).join('');
  // Spaces next to an emphasis marker would undo it, and an underlined space at a link's edge looks wrong.
  const innermost = open[open.length - 1];
  const flanked = SPACE_OUTSIDE.has(innermost.type);
  const before = flanked ? /\s*$/.exec(source.slice(innermost.innerStart, at))![0] : '';
  const after = flanked ? /^\s*/.exec(source.slice(at, innermost.innerEnd))![0] : '';
  return {
    head: source.slice(0, at - before.length) + closers + before,
    tail: after + openers + source.slice(at + after.length),
  };
}
