// Caret corrections that must follow the store's re-render wait for the next
// animation frame. A key or an input that arrives before that frame applies the
// waiting correction first: a fast typist's next character lands where the
// caret belongs, not at the end where the view's own placement left it.
import { blockTextElement, placeCaret } from './caret';

let pending: { id: string; offset: number; frame: number } | null = null;

export function correctCaretNextFrame(id: string, offset: number): void {
  if (pending) cancelAnimationFrame(pending.frame);
  pending = { id, offset, frame: requestAnimationFrame(applyPendingCaret) };
}

/** Places the waiting correction now; nothing when there is none or its block is gone. */
export function applyPendingCaret(): void {
  if (!pending) return;
  const { id, offset, frame } = pending;
  pending = null;
  cancelAnimationFrame(frame);
  const el = blockTextElement(id);
  if (el) placeCaret(el, offset);
}
