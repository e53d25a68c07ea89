// An undo or redo rewrites only the element that has the focus; the other
// views follow the blocks they show, so one undo renders what it changed
// instead of every block of the document.
const refreshers = new WeakMap<Element, () => void>();

/** Calls `refresh` after each undo or redo that finds `el` focused; answers the unregistration. */
export function onUndoWhileFocused(el: Element, refresh: () => void): () => void {
  refreshers.set(el, refresh);
  return () => {
    if (refreshers.get(el) === refresh) refreshers.delete(el);
  };
}

/** After the store's undo or redo has been rendered. */
export function refreshFocusedView(): void {
  const el = document.activeElement;
  if (el) refreshers.get(el)?.();
}
