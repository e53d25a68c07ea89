// A double click selects one word of letters, digits and "_" inside one text
// node, so "foo_bar-baz" gives "foo_bar"; elsewhere the browser's own selection applies.

const WORD = /[\p{L}\p{N}_]/u;

function isWordChar(ch: string | undefined): boolean {
  return ch !== undefined && WORD.test(ch);
}

/** The word around `offset` in `text` as [start, end], or null when there is none. */
export function wordAround(text: string, offset: number): [number, number] | null {
  if (offset > 0 && offset <= text.length && !isWordChar(text[offset]) && !isWordChar(text[offset - 1])) return null;
  let start = offset;
  let end = offset;
  while (start > 0 && isWordChar(text[start - 1])) start--;
  while (end < text.length && isWordChar(text[end])) end++;
  return start === end ? null : [start, end];
}

function caretPointAt(x: number, y: number): [Node, number] | null {
  const doc = document as Document & {
    caretPositionFromPoint?: (x: number, y: number) => { offsetNode: Node; offset: number } | null;
  };
  if (typeof doc.caretRangeFromPoint === 'function') {
    const r = doc.caretRangeFromPoint(x, y);
    return r ? [r.startContainer, r.startOffset] : null;
  }
  const p = doc.caretPositionFromPoint?.(x, y);
  return p ? [p.offsetNode, p.offset] : null;
}

export function selectWordAtPoint(e: MouseEvent): void {
  if (e.detail !== 2) return;
  const target = e.target instanceof Element ? e.target : null;
  if (!target?.closest('[contenteditable="true"]')) return;
  const point = caretPointAt(e.clientX, e.clientY);
  if (!point || point[0].nodeType !== Node.TEXT_NODE) return;
  const [node, offset] = point;
  const word = wordAround((node as Text).data, offset);
  if (!word) return;
  e.preventDefault();
  const sel = window.getSelection();
  if (!sel) return;
  const range = document.createRange();
  range.setStart(node, word[0]);
  range.setEnd(node, word[1]);
  sel.removeAllRanges();
  sel.addRange(range);
}
