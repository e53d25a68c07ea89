// The document listeners that follow the user's selection in the block
// editor: ordinary selections, drags across blocks (drawn as a highlight,
// since the editor's blocks are separate editables), and the highlight that
// keeps a selection visible while the focus is elsewhere.
import type { Block } from '../editor/model/block';
import type { BlockPoint } from './editorLines';
import { crossSelection, setCrossKeys, setCrossSelection } from '../editor/input/crossSelection';
import { selectionMarkdown } from '../editor/input/selectionMarkdown';
import { keySelection } from './keySelection';
import { blockList, blockOf, elementOf, insideEditor, pointIn } from './editorMarkup';
import {
  blockPointOf,
  builtRanges,
  ownPart,
  pointAt,
  shownOrder,
  spanOf,
  spanText,
  type TextPoint,
  type TextSpan,
} from './textPoints';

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

export const CROSS_HIGHLIGHT = 'editor-cross-select';
export const KEEP_HIGHLIGHT = 'editor-selection-keep';
export const POPUP_OFFSET = 8;
/** How far above or below a block's text a press or a drag still counts in it, in pixels. */
const NEAR_BLOCK = 40;
/** How near the column's top or bottom a held button scrolls it, in pixels. */
export const AUTOSCROLL_EDGE = 24;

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

function unionBox(ranges: Range[]): DOMRect {
  const boxes = ranges.map((r) => r.getBoundingClientRect());
  const left = Math.min(...boxes.map((b) => b.left));
  const top = Math.min(...boxes.map((b) => b.top));
  return new DOMRect(left, top, Math.max(...boxes.map((b) => b.right)) - left, Math.max(...boxes.map((b) => b.bottom)) - top);
}

// Where the caret stands in the editor, as a text point.
function caretPoint(): TextPoint | null {
  const sel = document.getSelection();
  if (!sel || sel.rangeCount === 0 || !sel.focusNode || !insideEditor(sel.focusNode)) return null;
  return pointAt(sel.focusNode, sel.focusOffset);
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

  // --- cross-block drags ---
  // The ends are text points, not DOM positions: rows scrolled out of the
  // page take their nodes with them, and the text is read from the blocks.
  let anchor: TextPoint | null = null;
  // The start of the selection shown after a release, which Shift+click extends.
  let shownFrom: TextPoint | null = null;
  let active = false;
  let span: TextSpan | null = null;
  let pointer: { x: number; y: number } | null = null;
  let scrolling = 0;

  const endCross = () => {
    removeHighlight(CROSS_HIGHLIGHT);
    active = false;
    shownFrom = null;
    span = null;
    setCrossSelection(null);
  };
  const crossRange = () => (active ? span : null);

  const caretIn = (x: number, y: number): TextPoint | null => {
    if (typeof document.caretRangeFromPoint !== 'function') return null;
    const r = document.caretRangeFromPoint(x, y);
    return r ? pointAt(r.startContainer, r.startOffset) : null;
  };
  // A point in the margin between rows, or beside the column, counts in the
  // nearest block's text, as a press or a drag a little off the text means.
  const caretAt = (x: number, y: number): TextPoint | null => {
    const direct = caretIn(x, y);
    if (direct) return direct;
    let best: DOMRect | null = null;
    let distance = NEAR_BLOCK;
    for (const block of document.querySelectorAll('.editor .block')) {
      const box = ownPart(block).getBoundingClientRect();
      if (box.height === 0) continue;
      const d = y < box.top ? box.top - y : y > box.bottom ? y - box.bottom : 0;
      if (d < distance) [best, distance] = [box, d];
    }
    if (!best) return null;
    return caretIn(Math.min(Math.max(x, best.left + 1), best.right - 1), Math.min(Math.max(y, best.top + 1), best.bottom - 1));
  };

  // Draws the span from the anchor to `to`; false when it is no span across blocks.
  const extendTo = (to: TextPoint): boolean => {
    if (!anchor) return false;
    if (to.blockId === anchor.blockId) {
      if (active) endCross();
      return false;
    }
    const order = shownOrder(sink.blocks());
    const next = spanOf(anchor, to, order);
    if (!next) return false;
    const ranges = builtRanges(next, order);
    // Every row of the span may be out of the page.
    if (ranges.length === 0) removeHighlight(CROSS_HIGHLIGHT);
    else if (!setHighlight(CROSS_HIGHLIGHT, ...ranges)) return false;
    span = next;
    setCrossSelection({ first: next.first, last: next.last });
    active = true;
    document.getSelection()?.removeAllRanges();
    return true;
  };

  // Rows come and go under a scroll: the highlight follows the built ones.
  const redraw = () => {
    if (!active || !span) return;
    const order = shownOrder(sink.blocks());
    const current = spanOf(span.first, span.last, order);
    if (!current) {
      endCross();
      return;
    }
    span = current;
    setCrossSelection({ first: current.first, last: current.last });
    const ranges = builtRanges(current, order);
    if (ranges.length === 0) removeHighlight(CROSS_HIGHLIGHT);
    else setHighlight(CROSS_HIGHLIGHT, ...ranges);
  };

  // While the button is held near the top or bottom of the column, the column
  // scrolls and the selection follows the pointer.
  const scroller = (): HTMLElement | null => {
    for (let p = document.querySelector('.editor__inner')?.parentElement; p; p = p.parentElement) {
      const y = getComputedStyle(p).overflowY;
      if (y === 'auto' || y === 'scroll') return p;
    }
    return null;
  };
  // The part of the scroller that shows the column: below the bars stuck to its top.
  const shownPart = (el: HTMLElement): { top: number; bottom: number } => {
    const box = el.getBoundingClientRect();
    let top = Math.max(box.top, 0);
    for (const child of el.children) {
      if (getComputedStyle(child).position === 'sticky') top = Math.max(top, child.getBoundingClientRect().bottom);
    }
    return { top, bottom: Math.min(box.bottom, window.innerHeight) };
  };
  const edgeSpeed = (y: number, el: HTMLElement): number => {
    const { top, bottom } = shownPart(el);
    if (y < top + AUTOSCROLL_EDGE) return -Math.ceil((top + AUTOSCROLL_EDGE - y) / 2);
    if (y > bottom - AUTOSCROLL_EDGE) return Math.ceil((y - (bottom - AUTOSCROLL_EDGE)) / 2);
    return 0;
  };
  const autoscroll = () => {
    scrolling = 0;
    const el = scroller();
    if (!anchor || !pointer || !el) return;
    const speed = edgeSpeed(pointer.y, el);
    if (speed === 0) return;
    el.scrollTop += speed;
    const { top, bottom } = shownPart(el);
    // The nearest line of text inside the column, under the pointer's column.
    const y = Math.min(Math.max(pointer.y, top + AUTOSCROLL_EDGE), bottom - AUTOSCROLL_EDGE);
    const at = caretAt(pointer.x, y);
    if (at) extendTo(at);
    else redraw();
    scrolling = requestAnimationFrame(autoscroll);
  };
  const stopAutoscroll = () => {
    if (scrolling) cancelAnimationFrame(scrolling);
    scrolling = 0;
    pointer = null;
  };

  // Keys draw it as a drag does, from one text point to another.
  setCrossKeys(
    keySelection((from, to) => {
      anchor = from;
      const drawn = extendTo(to);
      shownFrom = drawn ? from : null;
      anchor = null;
      if (drawn) report();
      return drawn;
    }),
  );
  removers.push(() => setCrossKeys(null));

  // --- ordinary selections ---
  on('selectionchange', () => {
    // A cut took the selection across blocks: its highlight and its popup go with it.
    if (active && !crossSelection()) endCross();
    if (crossRange()) {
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
  // A release that ends a drag across blocks was reported by the drag's own listener.
  let releasedDrag = false;
  on('mouseup', () => {
    if (releasedDrag) releasedDrag = false;
    else completed();
  });
  on('keyup', completed);

  const report = () => {
    const current = crossRange();
    if (!current) return;
    const order = shownOrder(sink.blocks());
    const text = blocksText(sink.blocks(), () => spanText(current, order));
    if (!text) {
      endCross();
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

  const registry = highlights();
  if (registry) {
    on(
      'mousedown',
      (e) => {
        if (e.button !== 0) return;
        // Choosing a prompt must keep the selection it acts on.
        if (elementOf(e.target as Node)?.closest('.selection-popup')) return;
        // Shift+click extends from the caret (or the shown selection's start) to the click.
        const from = e.shiftKey ? (active && shownFrom ? shownFrom : caretPoint()) : null;
        if (active) {
          endCross();
          sink.hidePopup();
        }
        const target = elementOf(e.target as Node);
        if (!target?.closest('.editor__inner') || target.closest('.block--table')) {
          anchor = null;
          return;
        }
        const at = caretAt(e.clientX, e.clientY);
        anchor = from ?? at;
        if (from && at && extendTo(at)) {
          // The engine's own Shift+click stays inside one editable.
          e.preventDefault();
          pointer = { x: e.clientX, y: e.clientY };
        }
      },
      true,
    );

    on(
      'mousemove',
      (e) => {
        if (!anchor || (e.buttons & 1) === 0) return;
        pointer = { x: e.clientX, y: e.clientY };
        const el = scroller();
        if (el && !scrolling && edgeSpeed(e.clientY, el) !== 0) scrolling = requestAnimationFrame(autoscroll);
        const point = caretAt(e.clientX, e.clientY);
        if (!point) return;
        if (extendTo(point)) e.preventDefault();
      },
      true,
    );

    on(
      'mouseup',
      () => {
        // Only the release of a press that drew the selection reports it.
        releasedDrag = !!anchor && active;
        shownFrom = active ? anchor : null;
        anchor = null;
        if (releasedDrag) report();
        stopAutoscroll();
      },
      true,
    );

    on('scroll', () => requestAnimationFrame(redraw), true);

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
    stopAutoscroll();
    endCross();
    removeHighlight(KEEP_HIGHLIGHT);
  };
}
