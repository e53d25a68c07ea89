// One Range for the reads that need one: a DOM point's text offset, the order
// of two points, a caret's box. Every Range a page makes stays live until the
// collector frees it, and the engine moves every live Range on every change of
// any node: made per key, they slow each later write of the page (a paste that
// builds many rows after a burst of typing) until the next full collection.
let scratch: Range | null = null;
let inUse = false;

/** Runs `read` with a Range of the document (its own one when another read holds it); the Range must not outlive the call. */
export function withScratchRange<T>(read: (range: Range) => T): T {
  if (inUse) return read(document.createRange());
  scratch ??= document.createRange();
  inUse = true;
  try {
    return read(scratch);
  } finally {
    // Collapsed at the document's start it holds no node of the page.
    scratch.setStart(document, 0);
    scratch.collapse(true);
    inUse = false;
  }
}
