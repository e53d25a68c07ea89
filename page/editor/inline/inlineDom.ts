// A block's rendered face as DOM nodes, built from its inline view. Each text
// node, image and line break it builds is recorded with the first shown unit
// it holds, so a DOM point maps to the source by lookup on its node.
import { parseInline } from './parseInline';
import { inlineView, literalView, type InlineView, type ViewNode } from './inlineView';
import { isInlineTag, sanitizeInPlace } from './inlineSanitizer';
import { withScratchRange } from '../selection/scratchRange';

interface Recorded {
  view: InlineView;
  /** The first shown unit the node holds. */
  first: number;
  /** The shown units it holds (a text node's length when built; 1 for an image or line break). */
  length: number;
}

const recorded = new WeakMap<Node, Recorded>();

function build(doc: Document, view: InlineView, nodes: ViewNode[], into: Node): void {
  for (const n of nodes) {
    if (n.kind === 'text') {
      const t = doc.createTextNode(view.text.slice(n.first, n.first + n.length));
      recorded.set(t, { view, first: n.first, length: n.length });
      into.appendChild(t);
    } else if (n.kind === 'unit') {
      const el = doc.createElement(n.tag);
      for (const [name, value] of n.attrs) setAttribute(el, name, value);
      recorded.set(el, { view, first: n.first, length: 1 });
      into.appendChild(el);
    } else if (!isInlineTag(n.tag)) {
      // The sanitiser's rule for a tag it does not allow: its content stays.
      build(doc, view, n.children, into);
    } else {
      const el = doc.createElement(n.tag);
      for (const [name, value] of n.attrs) setAttribute(el, name, value);
      build(doc, view, n.children, el);
      into.appendChild(el);
    }
  }
}

function setAttribute(el: Element, name: string, value: string): void {
  try {
    el.setAttribute(name, value);
  } catch {
    // A name the DOM cannot hold is no attribute the sanitiser would keep.
  }
}

// Copies the records of a built face onto its clone: same tree, same order.
function copyRecords(from: Node, to: Node): void {
  const a = from.ownerDocument!.createTreeWalker(from, NodeFilter.SHOW_TEXT | NodeFilter.SHOW_ELEMENT);
  const b = to.ownerDocument!.createTreeWalker(to, NodeFilter.SHOW_TEXT | NodeFilter.SHOW_ELEMENT);
  for (let x = a.nextNode(), y = b.nextNode(); x && y; x = a.nextNode(), y = b.nextNode()) {
    const r = recorded.get(x);
    if (r) recorded.set(y, r);
  }
}

/** A built face, to be cloned for every element that shows it. */
export interface BuiltFace {
  view: InlineView;
  template: HTMLElement;
}

function buildFace(doc: Document, text: string, resolve?: (src: string) => string): BuiltFace {
  let view = inlineView(parseInline(text), resolve);
  let template = doc.createElement('span');
  build(doc, view, view.nodes, template);
  if (!sanitizeInPlace(template)) {
    // Without a working sanitiser nothing of the markup may reach the page.
    view = literalView(text);
    template = doc.createElement('span');
    build(doc, view, view.nodes, template);
  }
  return { view, template };
}

// Building is pure, so equal text under the same resolver gives an equal face;
// a long document writes mostly unchanged blocks again (undo, blur, mount).
const CACHE_LIMIT = 20_000;
const plainFaces = new Map<string, BuiltFace>();
const resolverFaces = new WeakMap<(src: string) => string, Map<string, BuiltFace>>();

/** The built face of inline markdown `text`: equal text under the same resolver gives the same object. */
export function inlineFace(text: string, resolveImageSrc?: (src: string) => string): BuiltFace {
  let cache = plainFaces;
  if (resolveImageSrc) {
    cache = resolverFaces.get(resolveImageSrc) ?? new Map();
    resolverFaces.set(resolveImageSrc, cache);
  }
  const hit = cache.get(text);
  if (hit) return hit;
  const face = buildFace(document, text, resolveImageSrc);
  if (cache.size >= CACHE_LIMIT) cache.clear();
  cache.set(text, face);
  return face;
}

/** Fresh nodes of the face, each recorded, for one element to hold. */
export function faceNodes(face: BuiltFace): DocumentFragment {
  const clone = face.template.cloneNode(true) as HTMLElement;
  copyRecords(face.template, clone);
  const out = document.createDocumentFragment();
  out.append(...clone.childNodes);
  return out;
}

/** Fresh, recorded nodes of inline markdown `text` rendered. */
export function renderInline(text: string, resolveImageSrc?: (src: string) => string): DocumentFragment {
  return faceNodes(inlineFace(text, resolveImageSrc));
}

export type Piece = Text | HTMLImageElement | HTMLBRElement;

/** What `root` shows, in order: its text nodes, images and line breaks. */
export function pieces(root: Node): Piece[] {
  const out: Piece[] = [];
  const walk = (node: Node) => {
    for (let child = node.firstChild; child; child = child.nextSibling) {
      if (child.nodeType === Node.TEXT_NODE) out.push(child as Text);
      else if (child.nodeName === 'IMG' || child.nodeName === 'BR') out.push(child as Piece);
      else if (child.nodeType === Node.ELEMENT_NODE) walk(child);
    }
  };
  walk(root);
  return out;
}

/** The view of `source` when `root` shows it: every piece one the view built, unchanged; else null. */
export function faceView(root: Element, source: string): InlineView | null {
  const view = inlineView(parseInline(source));
  let next = 0;
  for (const p of pieces(root)) {
    const r = recorded.get(p);
    if (!r || r.view.source !== source || r.first !== next) return null;
    if (p.nodeType === Node.TEXT_NODE) {
      const data = (p as Text).data;
      if (data.length !== r.length || data !== view.text.slice(r.first, r.first + r.length)) return null;
    }
    next += r.length;
  }
  return next === view.text.length ? view : null;
}

/** The view the first recorded piece of `root` was built from; null when none is. */
export function builtView(root: Element): InlineView | null {
  for (const p of pieces(root)) {
    const r = recorded.get(p);
    if (r) return r.view;
  }
  return null;
}

/** The shown unit before which the DOM point (node, offset) in `root` lies, read off the recorded nodes. */
export function shownOffsetAt(root: Element, node: Node, offset: number): number {
  if (!root.contains(node)) return 0;
  const own = recorded.get(node);
  if (own && node.nodeType === Node.TEXT_NODE) return own.first + Math.min(offset, own.length);
  return withScratchRange((point) => {
    point.setStart(node, offset);
    let count = 0;
    for (const p of pieces(root)) {
      const r = recorded.get(p);
      const first = r ? r.first : count;
      const length = r ? r.length : p.nodeType === Node.TEXT_NODE ? (p as Text).length : 1;
      const parent = p.parentNode!;
      const after =
        p.nodeType === Node.TEXT_NODE
          ? ([p, (p as Text).length] as const)
          : ([parent, Array.prototype.indexOf.call(parent.childNodes, p) + 1] as const);
      if (point.comparePoint(after[0], after[1]) > 0) return first;
      count = first + length;
    }
    return count;
  });
}

/** The DOM point before shown unit `unit` in `root`, preferring a point inside text. */
export function pointAtShown(root: Element, unit: number): [Node, number] {
  let acc = 0;
  for (const p of pieces(root)) {
    const r = recorded.get(p);
    const first = r ? r.first : acc;
    if (p.nodeType === Node.TEXT_NODE) {
      const len = (p as Text).length;
      if (unit <= first + len) return [p, Math.max(0, unit - first)];
      acc = first + len;
    } else {
      if (unit <= first) {
        const parent = p.parentNode!;
        return [parent, Array.prototype.indexOf.call(parent.childNodes, p)];
      }
      acc = first + 1;
    }
  }
  return [root, root.childNodes.length];
}
