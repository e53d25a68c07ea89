// An input method's composition is left alone while it runs: no typed-form
// conversion and no store change that could re-render its element. When it
// ends, its result goes through the input path like any typing.

/** True for an event that belongs to a running composition. */
export function isComposing(e: Event): boolean {
  if ((e as InputEvent).isComposing === true) return true;
  // 229: the key an input method took (WebKit gives it to the Enter that confirms, after the end).
  return e instanceof KeyboardEvent && e.keyCode === 229;
}

/** Replays the composition's result as an input event on its element. */
export function compositionEnded(e: CompositionEvent): void {
  const target = e.target instanceof Element ? e.target : null;
  if (!target || !target.isConnected) return;
  // Engines differ on whether an input event follows the end; the input path is idempotent.
  target.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertText', data: e.data }));
}
