// Offsets between a block's rendered text and its inline markdown source.
// The rendered text is what the block's element shows: text characters, with
// one U+FFFC standing for each image. Characters are matched to the source in
// order, skipping what never shows as text (markers, link destinations, tags);
// each image stands for the whole markup it was rendered from.
import { scanInline, type Span } from './inlineEdits';

export const IMAGE_UNIT = '\uFFFC';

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

const FOOTNOTE = /\[\^[^\]\s]+\]/g;
const TAG = /<\/?[A-Za-z][A-Za-z0-9-]*(?:\s[^>]*)?\/?>/g;
const ENTITY = /&(?:#(\d{1,7})|#[xX]([0-9A-Fa-f]{1,6})|([A-Za-z][A-Za-z0-9]{1,31}));/y;

let decoder: HTMLTextAreaElement | null = null;
function decodeEntity(entity: string): string {
  if (typeof document === 'undefined') return entity;
  decoder ??= document.createElement('textarea');
  decoder.innerHTML = entity;
  return decoder.value;
}

// Source ranges that never show as text, sorted by start.
function hiddenSpans(source: string, shown: RenderedText): Span[] {
  const { links, images } = scanInline(source);
  const hidden: Span[] = [];
  for (const i of shown.links) {
    const link = links[i];
    if (link) hidden.push({ start: link.start + 1 + link.text.length, end: link.end });
  }
  for (const m of source.matchAll(TAG)) hidden.push({ start: m.index, end: m.index + m[0].length });
  for (const i of shown.images) {
    const image = i === null ? undefined : images[i];
    if (image) hidden.push({ start: image.start, end: image.end });
  }
  return hidden.sort((a, b) => a.start - b.start);
}

export function buildOffsetMap(source: string, shown: RenderedText): OffsetMap {
  const images = scanInline(source).images;
  const hidden = hiddenSpans(source, shown);
  const footnoteEnds = new Set([...source.matchAll(FOOTNOTE)].map((m) => m.index + m[0].length));
  const n = shown.text.length;
  // ends[k]: source offset just after rendered unit k.
  const ends = new Array<number>(n);
  let j = 0;
  let h = 0;
  let imageUnit = 0;
  for (let k = 0; k < n; k++) {
    const c = shown.text[k];
    if (c === IMAGE_UNIT) {
      const index = shown.images[imageUnit++];
      const image = index === null || index === undefined ? undefined : images[index];
      if (image && image.start >= j) j = image.end;
      ends[k] = j;
      continue;
    }
    let p = j;
    let hp = h;
    let found = -1;
    while (p < source.length) {
      while (hp < hidden.length && hidden[hp].end <= p) hp++;
      if (hp < hidden.length && hidden[hp].start <= p) {
        p = hidden[hp].end;
        continue;
      }
      if (source[p] === '&') {
        ENTITY.lastIndex = p;
        const m = ENTITY.exec(source);
        if (m && decodeEntity(m[0]) === c) {
          found = p + m[0].length;
          break;
        }
      }
      if (source[p] === c) {
        found = p + 1;
        // A footnote mark is one thing: after its last character comes its "]".
        if (footnoteEnds.has(found + 1) && source[found] === ']') found++;
        break;
      }
      p++;
    }
    // A character the source does not hold (the renderer made it) keeps the position.
    if (found >= 0) {
      j = found;
      h = hp;
    }
    ends[k] = j;
  }
  return {
    toSource(rendered) {
      if (rendered <= 0) return 0;
      if (rendered >= n) return source.length;
      return ends[rendered - 1];
    },
    toRendered(offset) {
      if (offset >= source.length) return n;
      let k = 0;
      while (k < n && ends[k] <= offset) k++;
      return k;
    },
  };
}
