// The document listeners that follow the user's selection in the block
// editor: ordinary selections, drags across blocks (drawn as a highlight,
// since the editor's blocks are separate editables), and the highlight that
// keeps a selection visible while the focus is elsewhere.
import type { Block } from '../editor/block';
import type { BlockPoint } from './editorLines';
import { setCrossSelection } from '../editor/input/crossSelection';
import { blockList, blockOf, elementOf, insideEditor, pointIn } from './editorMarkup';

export interface AgentSelection {
  text: string;
  blockType: string;
  blockIndex: number;
  endBlockIndex: number;
  start: BlockPoint | null;
  end: BlockPoint | null;
}

export interface SelectionPopupState {
  text: string;
  x: number;
  y: number;
  blockType: string;
  blockIndex: number;
}

export interface SelectionSink {
  blocks(): Block[];
  select(selection: AgentSelection, popup: SelectionPopupState): void;
  hidePopup(): void;
  clearSelection(): void;
}

export const CROSS_HIGHLIGHT = 'editor-cross-select';
export const KEEP_HIGHLIGHT = 'editor-selection-keep';
export const POPUP_OFFSET = 8;

function highlights(): HighlightRegistry | null {
  return typeof CSS !== 'undefined' && 'highlights' in CSS && typeof Highlight !== 'undefined' ? CSS.highlights : null;
}

function removeHighlight(name: string): void {
  try {
    highlights()?.delete(name);
  } catch {
    // ignored
  }
}

function setHighlight(name: string, ...ranges: Range[]): boolean {
  const registry = highlights();
  if (!registry) return false;
  try {
    registry.set(name, new Highlight(...ranges));
    return true;
  } catch {
    return false;
  }
}

// The part of the range inside each block it touches: WebKit paints a
// highlight range that runs from one editable block into another only in the
// first.
function perBlock(range: Range): Range[] {
  const parts: Range[] = [];
  for (const block of blockList()) {
    // A toggle's own part is its header; its children are blocks of their own.
    const own = block.classList.contains('block--toggle') ? block.querySelector('.block__toggle-header') : block;
    if (!own || !range.intersectsNode(own)) continue;
    const part = document.createRange();
    part.selectNodeContents(own);
    if (part.compareBoundaryPoints(Range.START_TO_START, range) < 0) part.setStart(range.startContainer, range.startOffset);
    if (part.compareBoundaryPoints(Range.END_TO_END, range) > 0) part.setEnd(range.endContainer, range.endOffset);
    if (!part.collapsed) parts.push(part);
  }
  return parts.length > 0 ? parts : [range];
}

interface Placed {
  blockIndex: number;
  endBlockIndex: number;
  startBlock: Element | null;
  start: BlockPoint | null;
  end: BlockPoint | null;
}

// Block indices (".editor .block" order) and points of a range's two ends.
function place(range: Range, blocks: Block[], endsAtNextBlock: boolean): Placed {
  const list = blockList();
  const startBlock = blockOf(range.startContainer);
  let endBlock = blockOf(range.endContainer);
  let atEnd = false;
  if (endsAtNextBlock && endBlock && range.endContainer === endBlock && range.endOffset === 0) {
    const i = list.indexOf(endBlock);
    if (i > 0) {
      endBlock = list[i - 1];
      atEnd = true;
    }
  }
  const a = startBlock ? list.indexOf(startBlock) : -1;
  const b = endBlock ? list.indexOf(endBlock) : -1;
  return {
    blockIndex: a >= 0 && b >= 0 ? Math.min(a, b) : Math.max(a, b),
    endBlockIndex: Math.max(a, b),
    startBlock,
    start: startBlock ? pointIn(startBlock, range.startContainer, range.startOffset, list, blocks) : null,
    end: endBlock ? pointIn(endBlock, range.endContainer, range.endOffset, list, blocks, atEnd) : null,
  };
}

/** Installs every selection listener; answers the function that removes them. */
export function installSelectionListeners(sink: SelectionSink): () => void {
  const removers: (() => void)[] = [];
  const on = <K extends keyof DocumentEventMap>(type: K, fn: (e: DocumentEventMap[K]) => void, capture = false) => {
    document.addEventListener(type, fn, capture);
    removers.push(() => document.removeEventListener(type, fn, capture));
  };

  // --- cross-block drags ---
  let anchor: { node: Node; offset: number } | null = null;
  let anchorBlock: Element | null = null;
  let active = false;
  let crossRange: Range | null = null;

  const endCross = () => {
    removeHighlight(CROSS_HIGHLIGHT);
    active = false;
    crossRange = null;
    setCrossSelection(null);
  };

  const caretAt = (x: number, y: number): { node: Node; offset: number } | null => {
    if (typeof document.caretRangeFromPoint !== 'function') return null;
    const r = document.caretRangeFromPoint(x, y);
    return r ? { node: r.startContainer, offset: r.startOffset } : null;
  };

  // --- ordinary selections ---
  on('selectionchange', () => {
    if (crossRange) {
      // WebKit goes on extending its own selection under a drag whose moves were
      // prevented; only the page's highlight may show it.
      if (anchor && active) document.getSelection()?.removeAllRanges();
      return;
    }
    const sel = document.getSelection();
    if (sel && !sel.isCollapsed && sel.rangeCount > 0) return;
    sink.hidePopup();
    if (sel?.anchorNode && insideEditor(sel.anchorNode)) {
      sink.clearSelection();
      removeHighlight(KEEP_HIGHLIGHT);
    }
  });

  const completed = () => {
    const sel = document.getSelection();
    if (!sel || sel.isCollapsed || sel.rangeCount === 0) return;
    const text = sel.toString().trim();
    if (!text || !insideEditor(sel.anchorNode)) {
      sink.hidePopup();
      return;
    }
    const range = sel.getRangeAt(0);
    const box = range.getBoundingClientRect();
    if (box.width === 0 && box.height === 0) return;
    const placed = place(range, sink.blocks(), true);
    const endBlock = placed.endBlockIndex >= 0 ? blockList()[placed.endBlockIndex] : null;
    const blockType = (placed.startBlock ?? endBlock)?.tagName.toLowerCase() ?? 'p';
    sink.select(
      { text, blockType, blockIndex: placed.blockIndex, endBlockIndex: placed.endBlockIndex, start: placed.start, end: placed.end },
      { text, x: box.left + box.width / 2, y: box.top - POPUP_OFFSET, blockType, blockIndex: placed.blockIndex },
    );
  };
  // A release that ends a drag across blocks was reported by the drag's own listener.
  let releasedDrag = false;
  on('mouseup', () => {
    if (releasedDrag) releasedDrag = false;
    else completed();
  });
  on('keyup', completed);

  const registry = highlights();
  if (registry) {
    on(
      'mousedown',
      (e) => {
        if (e.button !== 0) return;
        // Choosing a prompt must keep the selection it acts on.
        if (elementOf(e.target as Node)?.closest('.selection-popup')) return;
        if (active || crossRange) {
          endCross();
          sink.hidePopup();
        }
        const target = elementOf(e.target as Node);
        if (!target?.closest('.editor__inner') || target.closest('.block--table')) {
          anchor = null;
          anchorBlock = null;
          return;
        }
        anchor = caretAt(e.clientX, e.clientY);
        anchorBlock = anchor ? blockOf(anchor.node) : null;
      },
      true,
    );

    on(
      'mousemove',
      (e) => {
        if (!anchor || !anchorBlock || (e.buttons & 1) === 0) return;
        const point = caretAt(e.clientX, e.clientY);
        if (!point) return;
        const pointBlock = blockOf(point.node);
        if (!pointBlock || pointBlock === anchorBlock) {
          if (active) endCross();
          return;
        }
        let first = anchor;
        let second = point;
        try {
          const order = document.createRange();
          order.setStart(anchor.node, anchor.offset);
          order.setEnd(anchor.node, anchor.offset);
          if (order.comparePoint(point.node, point.offset) < 0) [first, second] = [point, anchor];
        } catch {
          return;
        }
        const range = document.createRange();
        try {
          range.setStart(first.node, first.offset);
          range.setEnd(second.node, second.offset);
        } catch {
          return;
        }
        if (!setHighlight(CROSS_HIGHLIGHT, ...perBlock(range))) return;
        crossRange = range;
        setCrossSelection(range);
        active = true;
        document.getSelection()?.removeAllRanges();
        e.preventDefault();
      },
      true,
    );

    on(
      'mouseup',
      () => {
        releasedDrag = !!anchor && active && !!crossRange;
        anchor = null;
        anchorBlock = null;
        if (!active || !crossRange) return;
        const range = crossRange;
        const text = range.toString().trim();
        if (!text) {
          endCross();
          return;
        }
        if (releasedDrag) document.getSelection()?.removeAllRanges();
        const placed = place(range, sink.blocks(), false);
        const box = range.getBoundingClientRect();
        sink.select(
          { text, blockType: 'p', blockIndex: placed.blockIndex, endBlockIndex: placed.endBlockIndex, start: placed.start, end: placed.end },
          { text, x: box.left + box.width / 2, y: box.top - POPUP_OFFSET, blockType: 'p', blockIndex: placed.blockIndex },
        );
      },
      true,
    );

    // --- the kept highlight ---
    on('focusout', (e) => {
      const from = e.target as Node | null;
      const to = e.relatedTarget as Node | null;
      if (!insideEditor(from) || (to && insideEditor(to))) return;
      const sel = document.getSelection();
      const range = sel && !sel.isCollapsed && sel.rangeCount > 0 ? sel.getRangeAt(0) : null;
      if (range && insideEditor(range.commonAncestorContainer)) setHighlight(KEEP_HIGHLIGHT, range.cloneRange());
      else removeHighlight(KEEP_HIGHLIGHT);
    });
    on('focusin', (e) => {
      if (insideEditor(e.target as Node)) removeHighlight(KEEP_HIGHLIGHT);
    });
  }

  return () => {
    for (const remove of removers.splice(0)) remove();
    endCross();
    removeHighlight(KEEP_HIGHLIGHT);
  };
}
