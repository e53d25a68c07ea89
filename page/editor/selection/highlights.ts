// Named highlights of the CSS highlight registry, where the engine has one:
// they paint a selection the browser's own cannot show.
export function highlights(): HighlightRegistry | null {
  return typeof CSS !== 'undefined' && 'highlights' in CSS && typeof Highlight !== 'undefined' ? CSS.highlights : null;
}

export function removeHighlight(name: string): void {
  try {
    highlights()?.delete(name);
  } catch {
    // ignored
  }
}

export function setHighlight(name: string, ...ranges: Range[]): boolean {
  const registry = highlights();
  if (!registry) return false;
  try {
    registry.set(name, new Highlight(...ranges));
    return true;
  } catch {
    return false;
  }
}
