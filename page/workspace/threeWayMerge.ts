// The document's text merged with a change made to its file by another
// program: line by line against the text both grew from.
import { diff3Merge, diffIndices } from 'node-diff3';

export interface MergedTexts {
  /** Both sides' changes; where both changed the same lines, ours. */
  text: string;
  /** Some lines were changed on both sides: theirs were left out there. */
  overlapped: boolean;
}

// Lines with their ends, so CR LF and a last line without one pass through unchanged.
function linesOf(text: string): string[] {
  return text.match(/[^\n]*\n|[^\n]+$/g) ?? [];
}

export function mergeTexts(base: string, ours: string, theirs: string): MergedTexts {
  const parts: string[] = [];
  let overlapped = false;
  for (const region of diff3Merge(linesOf(ours), linesOf(base), linesOf(theirs))) {
    if (region.ok) parts.push(...region.ok);
    else if (region.conflict) {
      const { a, o, b } = region.conflict;
      const both = applyBoth(o, a, b);
      if (both) parts.push(...both);
      else {
        overlapped = true;
        parts.push(...a);
      }
    }
  }
  return { text: parts.join(''), overlapped };
}

// The merge counts changes to neighbouring lines as one region; they are two
// when no line was changed on both sides (a line typed in, the next one fixed).
function applyBoth(o: string[], a: string[], b: string[]): string[] | null {
  const hunks = [
    ...diffIndices(o, a).map((h) => ({ from: h.buffer1[0], to: h.buffer1[0] + h.buffer1[1], lines: h.buffer2Content })),
    ...diffIndices(o, b).map((h) => ({ from: h.buffer1[0], to: h.buffer1[0] + h.buffer1[1], lines: h.buffer2Content })),
  ].sort((x, y) => x.from - y.from || x.to - y.to);
  for (let i = 1; i < hunks.length; i++) {
    const [p, q] = [hunks[i - 1], hunks[i]];
    if (q.from < p.to || q.from === p.from) return null;
  }
  const out: string[] = [];
  let at = 0;
  for (const h of hunks) {
    out.push(...o.slice(at, h.from), ...h.lines);
    at = h.to;
  }
  out.push(...o.slice(at));
  return out;
}
