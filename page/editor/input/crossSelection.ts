// A selection across blocks is drawn by the page, not by the browser (each
// block is an editable of its own, which a browser selection does not leave):
// the code that draws it tells it here, and copy and cut take it from here.
let current: Range | null = null;

export function setCrossSelection(range: Range | null): void {
  current = range;
}

/** The selection across blocks being shown, or null. */
export function crossSelection(): Range | null {
  return current && current.startContainer.isConnected && current.endContainer.isConnected ? current : null;
}
