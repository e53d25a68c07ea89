// A selection across blocks, drawn by the page: a drag from one block into
// another, a Shift+click into another block, or the keys of keySelection.ts.
// Each block is an editable of its own, which the browser's selection does
// not leave, so the span is painted as a highlight and copy and cut read it
// from crossSelection.ts. Its ends are text points, not DOM positions: rows
// scrolled out of the page take their nodes with them, and the text is read
// from the blocks.
import type { Block } from '../model/block';
import { crossSelection, setCrossSelection } from '../input/crossSelection';
import { elementOf } from './blockMarkup';
import { highlights, removeHighlight, setHighlight } from './highlights';
import { builtRanges, ownPart, pointAt, shownOrder, spanOf, type TextPoint, type TextSpan } from './textPoints';

export const CROSS_HIGHLIGHT = 'editor-cross-select';
/** How far above or below a block's text a press or a drag still counts in it, in pixels. */
const NEAR_BLOCK = 40;
/** How near the column's top or bottom a held button scrolls it, in pixels. */
export const AUTOSCROLL_EDGE = 24;

/** What follows the selection across blocks from outside the editor. */
export interface AcrossWatcher {
  /** A release or a key drew it; `pointer` is where the button was last held, if it was. */
  shown(span: TextSpan, pointer: { x: number; y: number } | null): void;
  /** The one shown ended: a press, a cut, the keys back in one block, its blocks gone, the editor gone. */
  ended(): void;
  /** A press on this element leaves the shown one as it is. */
  keepsOnPress?(target: Element): boolean;
}

const watchers = new Set<AcrossWatcher>();

export function watchAcross(watcher: AcrossWatcher): () => void {
  watchers.add(watcher);
  return () => watchers.delete(watcher);
}

let active = false;
let span: TextSpan | null = null;
// The start of the selection shown, which Shift+click extends.
let shownFrom: TextPoint | null = null;

/** Ends the selection across blocks and takes its highlight away. */
export function endAcross(): void {
  const shown = active;
  removeHighlight(CROSS_HIGHLIGHT);
  active = false;
  shownFrom = null;
  span = null;
  setCrossSelection(null);
  if (shown) for (const w of [...watchers]) w.ended();
}

// Draws the span from `anchor` to `to`; false when it is no span across blocks.
function draw(anchor: TextPoint, to: TextPoint, blocks: Block[]): boolean {
  if (to.blockId === anchor.blockId) {
    if (active) endAcross();
    return false;
  }
  const order = shownOrder(blocks);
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
}

function announce(pointer: { x: number; y: number } | null): void {
  const shown = active ? span : null;
  if (shown) for (const w of [...watchers]) w.shown(shown, pointer);
}

/** Draws it from one text point to another, as the keys extend it; false when both are in one block. */
export function drawAcrossByKeys(from: TextPoint, to: TextPoint, blocks: Block[]): boolean {
  const drawn = draw(from, to, blocks);
  shownFrom = drawn ? from : null;
  if (drawn) announce(null);
  return drawn;
}

// Rows come and go under a scroll: the highlight follows the built ones.
function redraw(blocks: Block[]): void {
  if (!active || !span) return;
  const order = shownOrder(blocks);
  const current = spanOf(span.first, span.last, order);
  if (!current) {
    endAcross();
    return;
  }
  span = current;
  setCrossSelection({ first: current.first, last: current.last });
  const ranges = builtRanges(current, order);
  if (ranges.length === 0) removeHighlight(CROSS_HIGHLIGHT);
  else setHighlight(CROSS_HIGHLIGHT, ...ranges);
}

// Where the caret stands in the editor, as a text point.
function caretPoint(): TextPoint | null {
  const sel = document.getSelection();
  if (!sel || sel.rangeCount === 0 || !sel.focusNode || !elementOf(sel.focusNode)?.closest('.editor')) return null;
  return pointAt(sel.focusNode, sel.focusOffset);
}

function caretIn(x: number, y: number): TextPoint | null {
  if (typeof document.caretRangeFromPoint !== 'function') return null;
  const r = document.caretRangeFromPoint(x, y);
  return r ? pointAt(r.startContainer, r.startOffset) : null;
}

// A point in the margin between rows, or beside the column, counts in the
// nearest block's text, as a press or a drag a little off the text means.
function caretAt(x: number, y: number): TextPoint | null {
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
}

// The column's scroller, and the part of it that shows the column: below the bars stuck to its top.
function scroller(): HTMLElement | null {
  for (let p = document.querySelector('.editor__inner')?.parentElement; p; p = p.parentElement) {
    const y = getComputedStyle(p).overflowY;
    if (y === 'auto' || y === 'scroll') return p;
  }
  return null;
}
function shownPart(el: HTMLElement): { top: number; bottom: number } {
  const box = el.getBoundingClientRect();
  let top = Math.max(box.top, 0);
  for (const child of el.children) {
    if (getComputedStyle(child).position === 'sticky') top = Math.max(top, child.getBoundingClientRect().bottom);
  }
  return { top, bottom: Math.min(box.bottom, window.innerHeight) };
}
function edgeSpeed(y: number, el: HTMLElement): number {
  const { top, bottom } = shownPart(el);
  if (y < top + AUTOSCROLL_EDGE) return -Math.ceil((top + AUTOSCROLL_EDGE - y) / 2);
  if (y > bottom - AUTOSCROLL_EDGE) return Math.ceil((y - (bottom - AUTOSCROLL_EDGE)) / 2);
  return 0;
}

/** Installs the document listeners that draw it under the mouse; answers the function that removes them. */
export function installAcrossBlocks(blocks: () => Block[]): () => void {
  const removers: (() => void)[] = [];
  const on = <K extends keyof DocumentEventMap>(type: K, fn: (e: DocumentEventMap[K]) => void, capture = false) => {
    document.addEventListener(type, fn, capture);
    removers.push(() => document.removeEventListener(type, fn, capture));
  };

  // The press the selection is drawn from, while the button is held.
  let anchor: TextPoint | null = null;
  let pointer: { x: number; y: number } | null = null;
  let scrolling = 0;

  const extendTo = (to: TextPoint): boolean => !!anchor && draw(anchor, to, blocks());

  // While the button is held near the top or bottom of the column, the column
  // scrolls and the selection follows the pointer.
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
    else redraw(blocks());
    scrolling = requestAnimationFrame(autoscroll);
  };
  const stopAutoscroll = () => {
    if (scrolling) cancelAnimationFrame(scrolling);
    scrolling = 0;
    pointer = null;
  };

  on('selectionchange', () => {
    // A cut took the selection across blocks: its highlight goes with it.
    if (active && !crossSelection()) endAcross();
    // WebKit goes on extending its own selection under a drag whose moves were
    // prevented; only the page's highlight may show it.
    if (anchor && active) document.getSelection()?.removeAllRanges();
  });

  if (highlights()) {
    on(
      'mousedown',
      (e) => {
        if (e.button !== 0) return;
        const target = elementOf(e.target as Node);
        if (target && [...watchers].some((w) => w.keepsOnPress?.(target))) return;
        // Shift+click extends from the caret (or the shown selection's start) to the click.
        const from = e.shiftKey ? (active && shownFrom ? shownFrom : caretPoint()) : null;
        if (active) endAcross();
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
        // Only the release of a press that drew the selection shows it.
        const released = !!anchor && active;
        shownFrom = active ? anchor : null;
        anchor = null;
        if (released) announce(pointer);
        stopAutoscroll();
      },
      true,
    );

    on('scroll', () => requestAnimationFrame(() => redraw(blocks())), true);
  }

  return () => {
    for (const remove of removers.splice(0)) remove();
    stopAutoscroll();
    endAcross();
  };
}
