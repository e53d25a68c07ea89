// The editable elements of blocks and their two faces. An element shows its
// inline markdown rendered until the user edits it; the first edit switches it
// to the markdown source as plain text (caret and selection mapped), and it
// stays so while it keeps the focus. This module registers the elements and maps
// DOM points to source offsets and back; only the block writer writes a face.
import { builtView, pointAtShown, shownOffsetAt } from '../inline/inlineDom';
import { inlineView, shownAtSource, sourceAtShown, type InlineView } from '../inline/inlineView';
import { parseInline } from '../inline/parseInline';
import { withScratchRange } from '../selection/scratchRange';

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
  return withScratchRange((r) => {
    r.setStart(el, 0);
    r.setEnd(node, offset);
    return r.toString().length;
  });
}

// An offset of text `from` in text `to`, one edit apart: the text they share at both ends keeps its places.
function throughEdit(from: string, to: string, offset: number): number {
  let head = 0;
  const most = Math.min(from.length, to.length);
  while (head < most && from[head] === to[head]) head++;
  let tail = 0;
  while (tail < most - head && from[from.length - 1 - tail] === to[to.length - 1 - tail]) tail++;
  if (offset <= head) return offset;
  if (offset >= from.length - tail) return offset + to.length - from.length;
  return to.length - tail;
}

// The view the rendered face was built from: the block's text until the writer shows the newer one.
function shownView(el: Element, source: string): InlineView {
  return builtView(el) ?? inlineView(parseInline(source));
}

/** Source offset of the DOM point (node, offset) inside `el`. */
export function sourceOffsetAt(el: Element, node: Node, offset: number): number {
  if (!el.contains(node)) return 0;
  if (showsSource(el)) return textLengthTo(el, node, offset);
  const s = surfaces.get(el)!;
  const source = s.source();
  const prefix = s.hiddenPrefix();
  const shown = source.slice(prefix);
  const view = shownView(el, shown);
  return prefix + throughEdit(view.source, shown, sourceAtShown(view, shownOffsetAt(el, node, offset)));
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
  const shown = s.source().slice(prefix);
  const view = shownView(el, shown);
  return pointAtShown(el, shownAtSource(view, throughEdit(shown, view.source, Math.max(0, offset - prefix))));
}

export interface SourceSelection {
  anchor: number;
  focus: number;
}

/** The selection as source offsets when both its ends are inside `el`, else null. */
export function selectionIn(el: Element): SourceSelection | null {
  const sel = window.getSelection();
  if (!sel || sel.rangeCount === 0 || !sel.anchorNode || !sel.focusNode) return null;
  if (!el.contains(sel.anchorNode) || !el.contains(sel.focusNode)) return null;
  return {
    anchor: sourceOffsetAt(el, sel.anchorNode, sel.anchorOffset),
    focus: sourceOffsetAt(el, sel.focusNode, sel.focusOffset),
  };
}
