// Reading the block editor's markup: block elements (".editor .block") and
// whether a DOM position lies inside the editor.
export const BLOCK_SELECTOR = '.editor .block';

export function elementOf(node: Node | null | undefined): Element | null {
  if (!node) return null;
  return node.nodeType === Node.ELEMENT_NODE ? (node as Element) : node.parentElement;
}

export function insideEditor(node: Node | null | undefined): boolean {
  return !!elementOf(node)?.closest('.editor');
}

/** The nearest block element at or above the node, inside an editor. */
export function blockOf(node: Node | null | undefined): Element | null {
  const block = elementOf(node)?.closest('.block') ?? null;
  return block && block.matches(BLOCK_SELECTOR) ? block : null;
}

export function blockList(): Element[] {
  return Array.from(document.querySelectorAll(BLOCK_SELECTOR));
}
