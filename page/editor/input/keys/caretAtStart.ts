// Where the caret stands inside a block's element, read as displayed text.

/** True when the text from the start of `el` up to the selection's anchor is empty. */
export function caretAtStart(el: Element): boolean {
  const sel = window.getSelection();
  if (!sel || sel.rangeCount === 0 || !sel.anchorNode) return false;
  try {
    const range = document.createRange();
    range.setStart(el, 0);
    range.setEnd(sel.anchorNode, sel.anchorOffset);
    return range.toString() === '';
  } catch {
    return false;
  }
}

/** caretAtStart for a collapsed selection only. */
export function collapsedAtStart(el: Element): boolean {
  const sel = window.getSelection();
  return !!sel && sel.isCollapsed && caretAtStart(el);
}

export function displayedText(el: HTMLElement): string {
  return el.innerText;
}
