// The benchmarks' keystrokes go to the end of a paragraph in the middle of the
// document, reached by scrolling there as a person would: rows are built as
// they come near the screen. Sent to the page as source text; `root` is the
// editor's scrolling element; `paragraphs` picks an editor's paragraphs.
export async function caretInMiddleParagraph(root, paragraphs = 'p.block') {
  const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
  root.scrollTop = root.scrollHeight / 2;
  await frame();
  await frame();
  const inView = [...root.querySelectorAll(paragraphs)].filter((p) => {
    const r = p.getBoundingClientRect();
    return r.top > 0 && r.bottom < root.clientHeight;
  });
  const el = inView[inView.length >> 1];
  el.scrollIntoView({ block: 'center' });
  window.caretAtEndOf(el);
}

/** Focuses an editable element (or the editing host it is in) and puts the caret after its last character, or before its first. */
export function caretAtEndOf(el, atStart = false) {
  const host = el.isContentEditable ? el.closest('[contenteditable]:not([contenteditable="false"])') : null;
  (host ?? el).focus();
  const range = document.createRange();
  range.selectNodeContents(el);
  range.collapse(atStart);
  getSelection().removeAllRanges();
  getSelection().addRange(range);
}

/** A script that makes them `window.caretInMiddleParagraph` and `window.caretAtEndOf` in the page. */
export const installMiddleCaret = `window.caretInMiddleParagraph = ${caretInMiddleParagraph}; window.caretAtEndOf = ${caretAtEndOf};`;
