// What changed between two texts, as one range of the old text replaced: the
// host keeps the old text, so only this range needs to cross the bridge.

export interface TextEdit {
  from: number;
  to: number;
  text: string;
}

const isHigh = (c: number) => c >= 0xd800 && c <= 0xdbff;
const isLow = (c: number) => c >= 0xdc00 && c <= 0xdfff;

// Long equal runs are compared a chunk at a time: the engine's own string
// comparison is several times faster than a loop over characters.
const CHUNK = 1024;

/** The range [from, to) of `old` that `next` replaces, in UTF-16 code units, never splitting a surrogate pair. */
export function textEdit(old: string, next: string): TextEdit {
  const max = Math.min(old.length, next.length);
  let start = 0;
  while (start + CHUNK <= max && old.slice(start, start + CHUNK) === next.slice(start, start + CHUNK)) start += CHUNK;
  while (start < max && old.charCodeAt(start) === next.charCodeAt(start)) start++;
  if (start > 0 && isHigh(old.charCodeAt(start - 1))) start--;
  let end = 0;
  const tail = (s: string) => s.slice(s.length - end - CHUNK, s.length - end);
  while (end + CHUNK <= max - start && tail(old) === tail(next)) end += CHUNK;
  while (end < max - start && old.charCodeAt(old.length - 1 - end) === next.charCodeAt(next.length - 1 - end)) end++;
  if (end > 0 && isLow(old.charCodeAt(old.length - end))) end--;
  return { from: start, to: old.length - end, text: next.slice(start, next.length - end) };
}
