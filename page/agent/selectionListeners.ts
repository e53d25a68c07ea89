// The document listeners that follow the user's selection in the block
// editor for the agent: ordinary selections, the selection across blocks the
// editor draws, and the highlight that keeps a selection visible while the
// focus is elsewhere.
import type { Block } from '../editor/model/block';
import type { BlockPoint } from './editorLines';
import { crossSelection } from '../editor/input/crossSelection';
import { selectionMarkdown } from '../editor/input/selectionMarkdown';
import { endAcross, watchAcross } from '../editor/selection/acrossBlocks';
import { blockList, blockOf, insideEditor } from '../editor/selection/blockMarkup';
import { highlights, removeHighlight, setHighlight } from '../editor/selection/highlights';
import { builtRanges, shownOrder, spanText, type TextSpan } from '../editor/selection/textPoints';
import { blockPointOf, pointIn } from './blockPoints';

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
  /** Where the popup's top goes when there is no room above the selection. */
  below: number;
  blockType: string;
  blockIndex: number;
}

export interface SelectionSink {
  blocks(): Block[];
  select(selection: AgentSelection, popup: SelectionPopupState): void;
  hidePopup(): void;
  clearSelection(): void;
}

export const KEEP_HIGHLIGHT = 'editor-selection-keep';
export const POPUP_OFFSET = 8;

function unionBox(ranges: Range[]): DOMRect {
  const boxes = ranges.map((r) => r.getBoundingClientRect());
  const left = Math.min(...boxes.map((b) => b.left));
  const top = Math.min(...boxes.map((b) => b.top));
  return new DOMRect(left, top, Math.max(...boxes.map((b) => b.right)) - left, Math.max(...boxes.map((b) => b.bottom)) - top);
}

// A selection over several blocks reaches the agent as copy gives it: the
// blocks' markdown with the breaks between them, not their texts run together.
function blocksText(blocks: Block[], plain: () => string): string {
  try {
    const selected = selectionMarkdown(blocks);
    if (selected?.kind === 'blocks') return selected.markdown.trim();
  } catch {
    // blocks the editor did not build
  }
  return plain().trim();
}

function popupPoint(box: DOMRect): { x: number; y: number; below: number } {
  return { x: box.left + box.width / 2, y: box.top - POPUP_OFFSET, below: box.bottom + POPUP_OFFSET };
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

  // The selection across blocks is the editor's; a shown one is reported.
  // A release that ends a drag across blocks was reported as the editor showed it.
  let releasedDrag = false;
  removers.push(
    watchAcross({
      shown: (span, pointer) => {
        releasedDrag = pointer !== null;
        report(span, pointer);
      },
      ended: () => sink.hidePopup(),
      // Choosing a prompt must keep the selection it acts on.
      keepsOnPress: (target) => !!target.closest('.selection-popup'),
    }),
  );

  // --- ordinary selections ---
  on('selectionchange', () => {
    // The editor shows a selection across blocks; the engine's own says nothing then.
    if (crossSelection()) return;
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
    let text = sel.toString().trim();
    if (!text || !insideEditor(sel.anchorNode)) {
      sink.hidePopup();
      return;
    }
    const range = sel.getRangeAt(0);
    const box = range.getBoundingClientRect();
    if (box.width === 0 && box.height === 0) return;
    const placed = place(range, sink.blocks(), true);
    if (placed.endBlockIndex > placed.blockIndex) text = blocksText(sink.blocks(), () => text) || text;
    const endBlock = placed.endBlockIndex >= 0 ? blockList()[placed.endBlockIndex] : null;
    const blockType = (placed.startBlock ?? endBlock)?.tagName.toLowerCase() ?? 'p';
    sink.select(
      {
        text,
        blockType,
        blockIndex: placed.blockIndex,
        endBlockIndex: placed.endBlockIndex,
        start: placed.start,
        end: placed.end,
      },
      { text, ...popupPoint(box), blockType, blockIndex: placed.blockIndex },
    );
  };
  on('mouseup', () => {
    if (releasedDrag) releasedDrag = false;
    else completed();
  });
  on('keyup', completed);

  const report = (current: TextSpan, pointer: { x: number; y: number } | null) => {
    const order = shownOrder(sink.blocks());
    const text = blocksText(sink.blocks(), () => spanText(current, order));
    if (!text) {
      endAcross();
      return;
    }
    document.getSelection()?.removeAllRanges();
    const parts = builtRanges(current, order);
    const box = parts.length > 0 ? unionBox(parts) : new DOMRect(pointer?.x ?? 0, pointer?.y ?? 0, 0, 0);
    const start = blockPointOf(current.first, order.list[current.firstIndex]);
    const end = blockPointOf(current.last, order.list[current.lastIndex]);
    sink.select(
      { text, blockType: 'p', blockIndex: current.firstIndex, endBlockIndex: current.lastIndex, start, end },
      { text, ...popupPoint(box), blockType: 'p', blockIndex: current.firstIndex },
    );
  };

  if (highlights()) {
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
    removeHighlight(KEEP_HIGHLIGHT);
  };
}
