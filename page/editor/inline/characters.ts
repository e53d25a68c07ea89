// Characters and words as a reader sees them: a character is a grapheme
// cluster (an emoji with its modifiers, a flag, a letter with its combining
// marks), a word a run the word breaker calls a word. Offsets are UTF-16.
const graphemes = new Intl.Segmenter(undefined, { granularity: 'grapheme' });
const words = new Intl.Segmenter(undefined, { granularity: 'word' });

/** The character ending at `at` (Backspace) or starting at `at` (Delete), as [from, to); null at the text's edge. */
export function characterAt(text: string, at: number, forward: boolean): [number, number] | null {
  if (forward ? at >= text.length : at <= 0) return null;
  const probe = forward ? at : at - 1;
  const seg = graphemes.segment(text).containing(probe);
  if (!seg) return null;
  const start = seg.index;
  const end = start + seg.segment.length;
  // A caret inside a cluster (placed there by a click between its code points) takes the part on its side.
  return forward ? [at, Math.max(end, at + 1)] : [Math.min(start, at - 1), at];
}

/**
 * The word a word delete takes from `at`: back to the start of the word before
 * (Ctrl+Backspace) or on to the end of the word after (Ctrl+Delete), with the
 * white space between; a run of punctuation or an emoji counts as a word. Null
 * at the text's edge.
 */
export function wordAt(text: string, at: number, forward: boolean): [number, number] | null {
  if (forward ? at >= text.length : at <= 0) return null;
  const segs = [...words.segment(text)].filter((s) => (forward ? s.index + s.segment.length > at : s.index < at));
  if (!forward) segs.reverse();
  let edge = at;
  for (const s of segs) {
    edge = forward ? s.index + s.segment.length : s.index;
    if (!/^\s+$/.test(s.segment)) break;
  }
  return forward ? [at, edge] : [edge, at];
}

const LONE_SURROGATE = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;

/** Whether the text holds half of a character outside the BMP, which no file encoding can hold. */
export function hasLoneSurrogate(text: string): boolean {
  LONE_SURROGATE.lastIndex = 0;
  return LONE_SURROGATE.test(text);
}

/** The text without halves of characters: each goes. */
export function withoutLoneSurrogates(text: string): string {
  return hasLoneSurrogate(text) ? text.replace(LONE_SURROGATE, '') : text;
}

/** The text with each half of a character as U+FFFD, its length (and every offset) kept. */
export function wellFormed(text: string): string {
  return hasLoneSurrogate(text) ? text.replace(LONE_SURROGATE, '\uFFFD') : text;
}
