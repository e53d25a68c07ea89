// Caret and selection readers of the block editor; the block writer places the
// caret. Offsets are offsets into the block's stored content: a rendered
// element's positions are mapped to its source.
import { visibleBlocks } from '../model/blockTree';
import type { Block } from '../model/block';
import type { BlockSelection, CaretPoint } from '../model/documentStore';
import type { EditorRuntime } from '../model/runtime';
import { sourceOffsetAt, surfaceElementOf } from './editingSurface';

export interface SelectedBlock {
  id: string;
  el: HTMLElement;
}

function elementOf(node: Node | null): Element | null {
  if (!node) return null;
  return node.nodeType === Node.ELEMENT_NODE ? (node as Element) : node.parentElement;
}

export function selectedBlock(): SelectedBlock | null {
  const sel = window.getSelection();
  if (!sel || sel.rangeCount === 0) return null;
  const el = elementOf(sel.anchorNode)?.closest<HTMLElement>('.block');
  const row = el?.closest('[data-block-id]');
  const id = row?.getAttribute('data-block-id');
  return el && id ? { id, el } : null;
}

export function blockTextElement(id: string): HTMLElement | null {
  const row = document.querySelector(`[data-block-id="${CSS.escape(id)}"]`);
  const block = row?.querySelector<HTMLElement>('.block');
  if (!block) return null;
  return block.querySelector<HTMLElement>('.block__text') ?? block;
}

/** Source offset of the end of the selection's first range inside `el`; 0 without one. */
export function caretOffsetIn(el: HTMLElement): number {
  const sel = window.getSelection();
  if (!sel || sel.rangeCount === 0) return 0;
  try {
    const range = sel.getRangeAt(0);
    if (!el.contains(range.endContainer)) {
      // A selection ending past the element counts up to its end.
      return el.compareDocumentPosition(range.endContainer) & Node.DOCUMENT_POSITION_FOLLOWING
        ? sourceOffsetAt(el, el, el.childNodes.length)
        : 0;
    }
    return sourceOffsetAt(el, range.endContainer, range.endOffset);
  } catch {
    return 0;
  }
}

/** The focused block's place among the shown blocks and the caret's offset in it; null while no block has the focus. */
export function focusedCaret(blocks: Block[]): { index: number; offset: number } | null {
  const at = selectedBlock();
  const active = document.activeElement;
  if (!at || !active || !at.el.closest('[data-block-id]')?.contains(active)) return null;
  const index = visibleBlocks(blocks).findIndex((b) => b.id === at.id);
  const el = blockTextElement(at.id);
  return index >= 0 && el ? { index, offset: caretOffsetIn(el) } : null;
}

// A DOM point as a place in the block whose editable element holds it.
function pointOf(node: Node | null, offset: number): CaretPoint | null {
  const el = surfaceElementOf(node);
  const blockId = el?.closest('[data-block-id]')?.getAttribute('data-block-id');
  return el && node && blockId ? { blockId, offset: sourceOffsetAt(el, node, offset) } : null;
}

/** The page's selection in `inner` as the store holds it; null when it is elsewhere or an end is in no block's editable element. */
export function readPageSelection(inner: HTMLElement): BlockSelection | null {
  const sel = window.getSelection();
  if (!sel || sel.rangeCount === 0 || !sel.anchorNode || !inner.contains(sel.anchorNode)) return null;
  const anchor = pointOf(sel.anchorNode, sel.anchorOffset);
  const head = sel.isCollapsed ? anchor : pointOf(sel.focusNode, sel.focusOffset);
  return anchor && head ? { anchor, head } : null;
}

/** Reads the page's selection back into the store, without a render. */
export function readSelectionBack(rt: EditorRuntime): void {
  const inner = rt.inner();
  if (inner) rt.api().readSelection(readPageSelection(inner));
}
