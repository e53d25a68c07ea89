// Replacing a selected range of a block's inline markdown by typed text (or
// nothing): what the user sees selected is what goes. Markup whose shown text
// lies wholly inside the selection goes with it; markup that keeps some of its
// shown text stays balanced around what remains. Pure.
import { parseInline } from './parseInline';
import { markupSpans } from './markupSpans';
import { shownUnits } from './inlineView';
import { joinInline } from './inlineSlice';
import { splitInline } from './splitInline';

export interface Replaced {
  content: string;
  /** Offset just after the inserted text. */
  caret: number;
}

/**
 * `source` with its range [from, to) replaced by `text`, markup kept balanced.
 * `markedAt`, where the first replaced shown character stands: the text takes
 * the markup around it, as typing over a bold word gives bold text.
 */
export function replaceSelection(source: string, from: number, to: number, text: string, markedAt?: number): Replaced {
  const a = Math.max(0, Math.min(from, to, source.length));
  const b = Math.min(source.length, Math.max(from, to));
  const done = keptAround(source, a, b, text, markedAt);
  if (text !== '' || a === b || showsWithout(source, a, b, done.content)) return done;
  // Markers kept around what is left may no longer read as markup ("**note *sky***"
  // less "note" as "** *sky***"): cut as Enter splits and join the parts, blanks outside.
  const joined = joinInline(splitInline(source, a).head, splitInline(source, b).tail);
  return showsWithout(source, a, b, joined.text) ? { content: joined.text, caret: joined.at } : done;
}

// Whether `content` shows what `source` shows less the characters of [a, b).
function showsWithout(source: string, a: number, b: number, content: string): boolean {
  const { text, owns } = shownUnits(parseInline(source));
  const left = owns.map(([f, t], k) => (f >= a && t <= b ? '' : text[k])).join('');
  return shownUnits(parseInline(content)).text === left;
}

function keptAround(source: string, a: number, b: number, text: string, markedAt?: number): Replaced {
  const at = markedAt === undefined ? a : Math.min(Math.max(markedAt, a), b);
  const keep = new Uint8Array(source.length);
  for (let i = 0; i < source.length; i++) keep[i] = i < a || i >= b ? 1 : 0;
  const mark = (start: number, end: number, value: 0 | 1) => keep.fill(value, start, end);
  if (a < b) {
    for (const s of markupSpans(parseInline(source))) {
      if (s.end <= a || s.start >= b) continue;
      if (at !== a && text !== '' && !s.atomic && s.innerStart <= at && at < s.innerEnd) {
        mark(s.start, s.innerStart, 1);
        mark(s.innerEnd, s.end, 1);
        continue;
      }
      if (a <= s.start && s.end <= b) continue;
      const inOpening = a >= s.start && b <= s.innerStart;
      const inInner = a >= s.innerStart && b <= s.innerEnd;
      const inClosing = a >= s.innerEnd && b <= s.end;
      if (inOpening || inInner || inClosing) continue;
      if (s.atomic) mark(s.start, s.end, 1);
      else if (a <= s.innerStart && s.innerEnd <= b) mark(s.start, s.end, 0);
      else {
        mark(s.start, s.innerStart, 1);
        mark(s.innerEnd, s.end, 1);
      }
    }
  }
  let head = '';
  let tail = '';
  for (let i = 0; i < source.length; i++) {
    if (!keep[i]) continue;
    if (i < at) head += source[i];
    else tail += source[i];
  }
  return { content: head + text + tail, caret: head.length + text.length };
}
