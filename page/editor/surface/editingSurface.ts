// The editable elements of blocks and their two faces. An element shows its
// inline markdown rendered until the user edits it; the first edit switches it
// to the markdown source as plain text (caret and selection mapped), and it
// stays so while it keeps the focus. Offsets handed to and from the caret
// helpers are always source offsets.
import { buildOffsetMap } from '../inline/offsetMap';
import { pointAtUnit, readRendered, unitOffsetAt } from './renderedDom';

/** rendered: inline markup shown; pending: source as text, to be rendered; raw: source as text, edited. */
export type SurfaceState = 'rendered' | 'pending' | 'raw';

export interface Surface {
  state: SurfaceState;
  /** The block content the element stands for. */
  source(): string;
  /** Characters of the source in front of what the rendered face shows (a definition marker). */
  hiddenPrefix(): number;
  /** Code blocks: the element always holds the source literally. */
  literal: boolean;
  /** Typing refused (a block holding only an image): never switches. */
  locked(): boolean;
}

const surfaces = new WeakMap<Element, Surface>();

export function registerSurface(el: Element, surface: Surface): void {
  surfaces.set(el, surface);
}

export function surfaceOf(el: Element): Surface | undefined {
  return surfaces.get(el);
}

/** The registered editable element around `node`, or null. */
export function surfaceElementOf(node: Node | null): HTMLElement | null {
  for (let n: Node | null = node; n; n = n.parentNode) {
    if (n.nodeType === Node.ELEMENT_NODE && surfaces.has(n as Element)) return n as HTMLElement;
  }
  return null;
}

/** The editable element holding the whole selection, or null (no selection, or across elements). */
export function selectionSurface(): HTMLElement | null {
  const sel = window.getSelection();
  if (!sel || sel.rangeCount === 0) return null;
  const el = surfaceElementOf(sel.anchorNode);
  return el && el === surfaceElementOf(sel.focusNode) ? el : null;
}

function showsSource(el: Element): boolean {
  const s = surfaces.get(el);
  return !s || s.literal || s.state !== 'rendered';
}

function textLengthTo(el: Element, node: Node, offset: number): number {
  const r = document.createRange();
  r.setStart(el, 0);
  r.setEnd(node, offset);
  return r.toString().length;
}

/** Source offset of the DOM point (node, offset) inside `el`. */
export function sourceOffsetAt(el: Element, node: Node, offset: number): number {
  if (!el.contains(node)) return 0;
  if (showsSource(el)) return textLengthTo(el, node, offset);
  const s = surfaces.get(el)!;
  const source = s.source();
  const prefix = s.hiddenPrefix();
  const map = buildOffsetMap(source.slice(prefix), readRendered(el));
  return prefix + map.toSource(unitOffsetAt(el, node, offset));
}

function textPoint(el: Element, offset: number): [Node, number] {
  const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
  let total = 0;
  for (let t = walker.nextNode() as Text | null; t; t = walker.nextNode() as Text | null) {
    if (total + t.length >= offset) return [t, Math.max(0, offset - total)];
    total += t.length;
  }
  return [el, el.childNodes.length];
}

/** The DOM point inside `el` for a source offset. */
export function pointAtSource(el: Element, offset: number): [Node, number] {
  if (showsSource(el)) return textPoint(el, offset);
  const s = surfaces.get(el)!;
  const prefix = s.hiddenPrefix();
  const map = buildOffsetMap(s.source().slice(prefix), readRendered(el));
  return pointAtUnit(el, map.toRendered(Math.max(0, offset - prefix)));
}

interface SourceSelection {
  anchor: number;
  focus: number;
}

function selectionIn(el: Element): SourceSelection | null {
  const sel = window.getSelection();
  if (!sel || sel.rangeCount === 0 || !sel.anchorNode || !sel.focusNode) return null;
  if (!el.contains(sel.anchorNode) || !el.contains(sel.focusNode)) return null;
  return {
    anchor: sourceOffsetAt(el, sel.anchorNode, sel.anchorOffset),
    focus: sourceOffsetAt(el, sel.focusNode, sel.focusOffset),
  };
}

// Reading the selection lays out the page after every write before it, so the
// runs of writes that render a long document (one slice after another) keep its
// ends from one read until the selection, the focus or the user's input changes.
let oneRead = false;
let ends: (Node | null)[] | null = null;
const forgetEnds = () => {
  ends = null;
};
if (typeof document !== 'undefined') {
  document.addEventListener('selectionchange', forgetEnds);
  for (const type of ['keydown', 'mousedown', 'pointerdown', 'input', 'focusin', 'focusout']) {
    document.addEventListener(type, forgetEnds, true);
  }
}

// Only a selection with both ends in the element is kept (selectionIn).
function mayHoldSelection(el: Element): boolean {
  if (!oneRead) return true;
  if (!ends) {
    const sel = window.getSelection();
    ends = sel && sel.rangeCount > 0 ? [sel.anchorNode, sel.focusNode] : [];
  }
  return ends.length === 2 && ends.every((n) => !!n && el.contains(n));
}

/** Runs `work`, a run of face writes, with the selection read at most once. */
export function withOneSelectionRead(work: () => void): void {
  if (oneRead) return work();
  oneRead = true;
  try {
    work();
  } finally {
    oneRead = false;
  }
}

function restoreSelection(el: Element, at: SourceSelection): void {
  const sel = window.getSelection();
  if (!sel) return;
  ends = null;
  const [an, ao] = pointAtSource(el, at.anchor);
  const [fn, fo] = pointAtSource(el, at.focus);
  try {
    sel.setBaseAndExtent(an, ao, fn, fo);
  } catch {
    // The element changed under us; the selection stays where the browser put it.
  }
}

/** Switches `el` to its source before an edit; false when it cannot be edited as text. */
export function switchToRaw(el: HTMLElement): boolean {
  const s = surfaces.get(el);
  if (!s) return false;
  if (s.locked()) return false;
  if (s.literal || s.state === 'raw') return true;
  if (s.state === 'pending') {
    s.state = 'raw';
    return true;
  }
  const at = selectionIn(el);
  el.textContent = s.source();
  s.state = 'raw';
  if (at) restoreSelection(el, at);
  // Until the next frame paints it, the user still sees the rendered face.
  unpaintedSource.add(el);
  requestAnimationFrame(() => unpaintedSource.delete(el));
  return true;
}

const unpaintedSource = new WeakSet<Element>();

/** Whether the element shows its source and the user has seen it: its markers are on screen. */
export function sourceOnScreen(el: HTMLElement): boolean {
  const s = surfaces.get(el);
  return !!s && s.state === 'raw' && !unpaintedSource.has(el);
}

/**
 * Writes the element's face (rendered markup, or the source as text), keeping a
 * selection inside it. An element's first write has none to keep: passing
 * `keepSelection` false then spares a layout of the page per element.
 */
export function writeFace(el: HTMLElement, state: SurfaceState, markup: string, keepSelection = true): void {
  const s = surfaces.get(el);
  const at = keepSelection && mayHoldSelection(el) ? selectionIn(el) : null;
  if (state === 'rendered') el.innerHTML = markup;
  else el.textContent = markup;
  if (s) s.state = state;
  if (at) restoreSelection(el, at);
}

function holdsOwnSelection(el: Element): boolean {
  return el.nodeName === 'INPUT' || el.nodeName === 'TEXTAREA' || (el as HTMLElement).isContentEditable;
}

/**
 * Shows the rendered face once the focus has left `el` for `next` (null: the
 * window or nowhere). A selection inside it is mapped onto the rendered text;
 * placing it would pull the focus back, so the focus is handed on again.
 */
export function showAfterBlur(el: HTMLElement, markup: string, next: EventTarget | null): void {
  const s = surfaces.get(el);
  if (leaving.has(el) || (s && s.state === 'rendered' && el.innerHTML === markup)) return;
  const target = next instanceof HTMLElement ? next : null;
  leaving.add(el);
  try {
    writeFace(el, 'rendered', markup, !(target && holdsOwnSelection(target)));
    if (el.ownerDocument.activeElement !== el) return;
    if (target) target.focus();
    else if (el.ownerDocument.hasFocus()) el.blur();
  } finally {
    leaving.delete(el);
  }
}

const leaving = new Set<Element>();

/** True while the focus that a restored selection pulled back into `el` is handed on. */
export function isLeaving(el: Element): boolean {
  return leaving.has(el);
}
