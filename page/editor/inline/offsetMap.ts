// Offsets between a block's rendered text and its inline markdown source, read
// off the parse: every shown character knows the end of the source it stands
// for (inline/shownUnits), so a rendered offset is a lookup.
import { parseInline } from './parseInline';
import { IMAGE_UNIT, shownUnits } from './shownUnits';

export { IMAGE_UNIT };

export interface RenderedText {
  /** Shown characters; IMAGE_UNIT for each image. */
  text: string;
  /** Per image unit, in order: its index among the source's images, or null when unknown. */
  images: (number | null)[];
  /** Indices of the source's links that were rendered as links. */
  links: number[];
}

export interface OffsetMap {
  /** Source offset for a rendered offset (a caret between rendered units). */
  toSource(rendered: number): number;
  /** Rendered offset for a source offset: the units that lie wholly before it. */
  toRendered(source: number): number;
}

// Where the element shows other text than the parse (markup the sanitiser took
// out), the characters they share at both ends keep their places; those between
// go to the edge of the shared start.
function aligned(parsed: { text: string; ends: number[] }, shown: string, sourceLength: number): number[] {
  if (parsed.text === shown) return parsed.ends;
  const n = shown.length;
  const m = parsed.text.length;
  let head = 0;
  while (head < n && head < m && shown[head] === parsed.text[head]) head++;
  let tail = 0;
  while (tail < n - head && tail < m - head && shown[n - 1 - tail] === parsed.text[m - 1 - tail]) tail++;
  const ends = new Array<number>(n);
  for (let k = 0; k < n; k++) {
    if (k < head) ends[k] = parsed.ends[k];
    else if (k >= n - tail) ends[k] = parsed.ends[m - (n - k)];
    else ends[k] = head > 0 ? parsed.ends[head - 1] : 0;
  }
  if (n > 0 && m === 0) ends.fill(sourceLength);
  return ends;
}

export function buildOffsetMap(source: string, shown: RenderedText): OffsetMap {
  const ends = aligned(shownUnits(parseInline(source)), shown.text, source.length);
  const n = ends.length;
  return {
    toSource(rendered) {
      if (rendered <= 0) return 0;
      if (rendered >= n) return source.length;
      return ends[rendered - 1];
    },
    toRendered(offset) {
      if (offset >= source.length) return n;
      // ends only grows: the first unit ending after the offset.
      let lo = 0;
      let hi = n;
      while (lo < hi) {
        const mid = (lo + hi) >> 1;
        if (ends[mid] <= offset) lo = mid + 1;
        else hi = mid;
      }
      return lo;
    },
  };
}
