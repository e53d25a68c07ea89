// What a block's inline markdown shows, read off its parse: the elements the
// face is built of and every shown character with the source it stands for.
// The face's DOM is built from this (inline/inlineDom), so its offsets and the
// source's are one lookup apart and nothing has to guess what markup shows.
import type { InlineNode, InlineParse } from './parseInline';
import { isImageTag } from './parseInline';

/** The shown unit of an image. */
export const IMAGE_UNIT = '\uFFFC';

export interface ShownUnits {
  text: string;
  /** ends[k]: source offset just after shown character k. */
  ends: number[];
  /** owns[k]: the source shown character k stands for, which goes when it is deleted. */
  owns: [number, number][];
  /** A footnote mark's characters: the whole mark. */
  groups: ([number, number] | undefined)[];
}

export type Attributes = [string, string][];

/** One node of the face: a run of shown characters, an element, or an element shown as one unit. */
export type ViewNode =
  | { kind: 'text'; first: number; length: number }
  | { kind: 'element'; tag: string; attrs: Attributes; children: ViewNode[] }
  | { kind: 'unit'; tag: 'img' | 'br'; attrs: Attributes; first: number };

export interface InlineView {
  source: string;
  /** The shown characters. */
  text: string;
  /** Each with the source it stands for, worked out when first asked for: a face is mostly only shown. */
  readonly units: ShownUnits;
  nodes: ViewNode[];
  /** The lexer gave up: the source shows as written. */
  failed: boolean;
}

// `run`: characters standing each for one source character of their own, from `from` on.
type Char = { ch: string; end: number; from: number; to: number; group?: [number, number]; entity?: boolean; run?: boolean };
type Open = { open: string; attrs: Attributes; html?: boolean };
type Close = { close: string; html?: boolean };
type Unit = Char & { unit: 'img' | 'br'; attrs: Attributes };
type Piece = Char | Open | Close | Unit;

const isChar = (p: Piece | undefined): p is Char => !!p && 'ch' in p && !('unit' in p);

const ENTITY = /&(?:#(\d{1,7})|#[xX]([0-9A-Fa-f]{1,6})|([A-Za-z][A-Za-z0-9]{1,31}));/y;

let decoder: HTMLTextAreaElement | null = null;
function decodeEntity(entity: string): string {
  if (typeof document === 'undefined') return entity;
  decoder ??= document.createElement('textarea');
  decoder.innerHTML = entity;
  return decoder.value;
}

function decodeEntities(text: string): string {
  return text.includes('&')
    ? text.replace(/&(?:#\d{1,7}|#[xX][0-9A-Fa-f]{1,6}|[A-Za-z][A-Za-z0-9]{1,31});/g, decodeEntity)
    : text;
}

// What the rewrites look at one character at a time: entities, footnote marks, the writer's escapes.
const SPECIAL = /[&[\]\\^]/g;

function textPieces(source: string, start: number, end: number, out: Piece[]): void {
  for (let p = start; p < end; p++) {
    SPECIAL.lastIndex = p;
    const stop = SPECIAL.exec(source) ? Math.min(SPECIAL.lastIndex - 1, end) : end;
    // The character after a backslash stays on its own: the backslash may go with it.
    if (stop > p && !(p > 0 && source[p - 1] === '\\')) {
      out.push({ ch: source.slice(p, stop), end: stop, from: p, to: stop, run: true });
      p = stop - 1;
      continue;
    }
    if (source[p] === '&') {
      ENTITY.lastIndex = p;
      const m = ENTITY.exec(source);
      if (m && p + m[0].length <= end) {
        const decoded = decodeEntity(m[0]);
        if (decoded !== m[0]) {
          const stop = p + m[0].length;
          const named = m[3] !== undefined;
          for (const ch of decoded.split('')) out.push({ ch, end: stop, from: p, to: stop, entity: named });
          p = stop - 1;
          continue;
        }
      }
    }
    out.push({ ch: source[p], end: p + 1, from: p, to: p + 1 });
  }
}

/** Where a link or image address may not be written as one (a lone surrogate), it has none. */
function cleanUrl(href: string): string | null {
  try {
    return encodeURI(href).replace(/%25/g, '%');
  } catch {
    return null;
  }
}

// Tags whose content the sanitiser drops with them; other tags it drops keep their content.
const DROPS_CONTENT = new Set(
  'script style template textarea title iframe noembed noframes noscript plaintext xmp svg math select option audio video head object'.split(
    ' ',
  ),
);
const VOID_TAGS = new Set('area base br col embed hr img input link meta source track wbr'.split(' '));
const OPEN_TAG = /^<([a-zA-Z][a-zA-Z0-9-]*)((?:\s+[a-zA-Z:_][\w.:-]*(?:\s*=\s*(?:"[^"]*"|'[^']*'|[^\s"'=<>`]+))?)*)\s*\/?>$/;
const CLOSE_TAG = /^<\/([a-zA-Z][a-zA-Z0-9-]*)\s*>$/;
const ATTRIBUTE = /([a-zA-Z:_][\w.:-]*)(?:\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'=<>`]+)))?/g;
// The writer's escapes left in markup the renderer passes through ("a\_b" in an address).
const LEFT_ESCAPE = /\\([\\`*_{}[\]()#+\-.!>|~])/g;
// Only the markup written in the text carries an index: one typed into raw HTML could make a menu edit the wrong link.
const OWN_ATTRIBUTES = new Set(['data-link-idx', 'data-img-idx']);

function tagAttributes(list: string): Attributes {
  const out: Attributes = [];
  const seen = new Set<string>();
  for (const m of list.matchAll(ATTRIBUTE)) {
    const name = m[1].toLowerCase();
    if (seen.has(name) || OWN_ATTRIBUTES.has(name)) continue;
    seen.add(name);
    out.push([name, decodeEntities(m[2] ?? m[3] ?? m[4] ?? '').replace(LEFT_ESCAPE, '$1')]);
  }
  return out;
}

/** Attributes naming a rendered link's or image's index among the inline edits' matches. */
export const LINK_INDEX_ATTR = 'data-link-idx';
export const IMAGE_INDEX_ATTR = 'data-img-idx';

function htmlPieces(n: InlineNode, out: Piece[], resolve: ((src: string) => string) | undefined): void {
  const raw = n.token.raw;
  const close = CLOSE_TAG.exec(raw);
  // A browser reads "</br>" as a line break.
  if (close && close[1].toLowerCase() === 'br') {
    out.push({ ch: '\n', end: n.end, from: n.start, to: n.end, unit: 'br', attrs: [] });
    return;
  }
  if (close) {
    out.push({ close: close[1].toLowerCase(), html: true });
    return;
  }
  const open = OPEN_TAG.exec(raw);
  const unit = { ch: '', end: n.end, from: n.start, to: n.end };
  if (!open) {
    // A comment, a declaration: nothing shown.
    out.push({ close: '', html: true });
    return;
  }
  const tag = open[1].toLowerCase();
  const attrs = tagAttributes(open[2]);
  if (isImageTag(raw) && tag === 'img') {
    const src = attrs.find(([name]) => name === 'src');
    if (src && resolve) src[1] = resolve(src[1]);
    if (n.index !== undefined) attrs.unshift([IMAGE_INDEX_ATTR, String(n.index)]);
    out.push({ ...unit, ch: IMAGE_UNIT, unit: 'img', attrs });
  } else if (tag === 'br') out.push({ ...unit, ch: '\n', unit: 'br', attrs });
  else if (VOID_TAGS.has(tag)) out.push({ open: tag, attrs, html: true }, { close: tag, html: true });
  else out.push({ open: tag, attrs, html: true });
}

function linkAttributes(n: InlineNode): Attributes | null {
  const token = n.token as { href?: string; title?: string | null };
  const href = cleanUrl(token.href ?? '');
  if (href === null) return null;
  const attrs: Attributes = [];
  if (n.index !== undefined) attrs.push([LINK_INDEX_ATTR, String(n.index)]);
  attrs.push(['href', href]);
  if (token.title) attrs.push(['title', decodeEntities(token.title)]);
  return attrs;
}

type TextToken = { text?: string; tokens?: { type: string; raw: string; text?: string; tokens?: unknown[] }[] };

// An image's alt text is the plain text of its description.
function plainText(tokens: TextToken['tokens']): string {
  return (tokens ?? [])
    .map((t) => (t.tokens ? plainText(t.tokens as TextToken['tokens']) : t.type === 'br' ? '\n' : (t.text ?? t.raw)))
    .join('');
}

function walk(source: string, nodes: InlineNode[], out: Piece[], resolve: ((src: string) => string) | undefined): void {
  for (const n of nodes) {
    switch (n.type) {
      case 'text':
        textPieces(source, n.start, n.end, out);
        break;
      case 'escape':
        out.push({ ch: source.slice(n.innerStart, n.innerEnd), end: n.end, from: n.start, to: n.end });
        break;
      case 'codespan': {
        out.push({ open: 'code', attrs: [] });
        const text = (n.token as { text?: string }).text ?? '';
        for (let i = 0; i < text.length; i++) {
          const at = n.innerStart + i;
          out.push({ ch: text[i], end: at + 1, from: at, to: at + 1 });
        }
        out.push({ close: 'code' });
        break;
      }
      case 'br':
        out.push({ ch: '\n', end: n.end, from: n.start, to: n.end, unit: 'br', attrs: [] });
        break;
      case 'image': {
        const token = n.token as TextToken & { href?: string; title?: string | null };
        const href = cleanUrl(token.href ?? '');
        if (href === null) {
          textPieces(source, n.innerStart, n.innerEnd, out);
          break;
        }
        const attrs: Attributes = [];
        if (n.index !== undefined) attrs.push([IMAGE_INDEX_ATTR, String(n.index)]);
        attrs.push(['src', resolve ? resolve(href) : href]);
        attrs.push(['alt', decodeEntities(token.tokens ? plainText(token.tokens) : (token.text ?? ''))]);
        if (token.title) attrs.push(['title', decodeEntities(token.title)]);
        out.push({ ch: IMAGE_UNIT, end: n.end, from: n.start, to: n.end, unit: 'img', attrs });
        break;
      }
      case 'html':
        htmlPieces(n, out, resolve);
        break;
      default: {
        const tag = n.type === 'strong' ? 'strong' : n.type === 'em' ? 'em' : n.type === 'del' ? 'del' : 'a';
        const attrs = tag === 'a' ? linkAttributes(n) : [];
        if (attrs === null) {
          walk(source, n.children, out, resolve);
          break;
        }
        out.push({ open: tag, attrs });
        walk(source, n.children, out, resolve);
        out.push({ close: tag });
      }
    }
  }
}

const FOOTNOTE = /^\[\^[^\]\s]+\]/;
const ESCAPABLE = new Set('\\`*_{}[]()#+-.!>|~'.split(''));

// A footnote mark "[^id]" shows its id; the "]" belongs to its last character.
function markFootnotes(pieces: Piece[]): Piece[] {
  const out: Piece[] = [];
  for (let i = 0; i < pieces.length; i++) {
    const p = pieces[i];
    if (isChar(p) && p.ch === '[') {
      let run = '';
      let close = -1;
      for (let j = i; j < pieces.length && isChar(pieces[j]) && !(pieces[j] as Char).entity && run.length < 200; j++) {
        run += (pieces[j] as Char).ch;
        if ((pieces[j] as Char).ch === ']') {
          close = j;
          break;
        }
      }
      const m = FOOTNOTE.exec(run);
      if (close > 0 && m && m[0].length === run.length) {
        const id = run.slice(2, -1);
        out.push({
          open: 'sup',
          attrs: [
            ['class', 'md-footnote'],
            ['data-fn', id],
          ],
        });
        const group: [number, number] = [p.from, (pieces[close] as Char).to];
        for (let j = i + 2; j < close; j++) out.push({ ...(pieces[j] as Char), group });
        (out[out.length - 1] as Char).end = (pieces[close] as Char).end;
        out.push({ close: 'sup' });
        i = close;
        continue;
      }
    }
    out.push(p);
  }
  return out;
}

// The renderer drops a backslash left in front of a character it could escape.
function dropEscapes(pieces: Piece[]): Piece[] {
  const out: Piece[] = [];
  for (let i = 0; i < pieces.length; i++) {
    const p = pieces[i];
    const next = pieces[i + 1];
    if (isChar(p) && !p.entity && p.ch === '\\' && isChar(next) && ESCAPABLE.has(next.ch) && (!next.entity || next.ch === '>')) {
      out.push({ ...next, from: p.from });
      i++;
      continue;
    }
    out.push(p);
  }
  return out;
}

type Frame = { tag: string; children: ViewNode[]; html: boolean; hidden: boolean };

// Lays the pieces out as elements. An HTML tag closes the nearest open one of its
// name; what a markdown span opened ends with it; unknown tags are left to the sanitiser.
function expand(text: string, chars: Char[]): ShownUnits {
  const units: ShownUnits = { text, ends: [], owns: [], groups: [] };
  for (const c of chars) {
    for (let i = 0; i < c.ch.length; i++) {
      if (c.run) {
        units.ends.push(i === c.ch.length - 1 ? c.end : c.from + i + 1);
        units.owns.push([c.from + i, c.from + i + 1]);
      } else {
        units.ends.push(c.end);
        units.owns.push([c.from, c.to]);
      }
      units.groups.push(c.group);
    }
  }
  return units;
}

function layout(pieces: Piece[]): { nodes: ViewNode[]; text: string; chars: Char[] } {
  let text = '';
  const chars: Char[] = [];
  const root: Frame = { tag: '', children: [], html: false, hidden: false };
  const stack: Frame[] = [root];
  let run: { kind: 'text'; first: number; length: number } | null = null;
  const top = () => stack[stack.length - 1];
  const push = (c: Char) => {
    text += c.ch;
    chars.push(c);
  };
  for (const p of pieces) {
    const hidden = top().hidden;
    if ('open' in p) {
      run = null;
      const frame: Frame = { tag: p.open, children: [], html: !!p.html, hidden: hidden || DROPS_CONTENT.has(p.open) };
      top().children.push({ kind: 'element', tag: p.open, attrs: p.attrs, children: frame.children });
      stack.push(frame);
    } else if ('close' in p) {
      run = null;
      if (p.html) {
        let at = stack.length - 1;
        while (at > 0 && stack[at].html && stack[at].tag !== p.close) at--;
        if (at > 0 && stack[at].html && stack[at].tag === p.close) stack.length = at;
      } else {
        while (stack.length > 1 && top().html) stack.pop();
        if (stack.length > 1) stack.pop();
      }
    } else if (hidden) {
      continue;
    } else if ('unit' in p) {
      run = null;
      top().children.push({ kind: 'unit', tag: p.unit, attrs: p.attrs, first: text.length });
      push(p);
    } else {
      if (!run) {
        run = { kind: 'text', first: text.length, length: 0 };
        top().children.push(run);
      }
      run.length += p.ch.length;
      push(p);
    }
  }
  return { nodes: root.children, text, chars };
}

/** The source shown as written, one character for each of its own. */
export function literalView(source: string): InlineView {
  const ends = source.split('').map((_c, i) => i + 1);
  const units = { text: source, ends, owns: ends.map((e): [number, number] => [e - 1, e]), groups: ends.map(() => undefined) };
  return { source, text: source, units, nodes: source ? [{ kind: 'text', first: 0, length: source.length }] : [], failed: true };
}

function viewOf(parse: InlineParse, resolve?: (src: string) => string): InlineView {
  const { source } = parse;
  if (parse.failed) return literalView(source);
  const pieces: Piece[] = [];
  walk(source, parse.nodes, pieces, resolve);
  const { nodes, text, chars } = layout(dropEscapes(markFootnotes(pieces)));
  let units: ShownUnits | null = null;
  return {
    source,
    text,
    nodes,
    failed: false,
    get units() {
      units ??= expand(text, chars);
      return units;
    },
  };
}

// Views are pure and the parse is cached: a keystroke asks for the same block's several times.
const plainViews = new WeakMap<InlineParse, InlineView>();

/** The face of a parsed source; `resolve` gives images their shown addresses. */
export function inlineView(parse: InlineParse, resolve?: (src: string) => string): InlineView {
  if (resolve) return viewOf(parse, resolve);
  let view = plainViews.get(parse);
  if (!view) {
    view = viewOf(parse);
    plainViews.set(parse, view);
  }
  return view;
}

/** What the parsed source shows, character by character. */
export function shownUnits(parse: InlineParse): ShownUnits {
  return inlineView(parse).units;
}

/** The text of the view's text nodes, as the built face's textContent reads. */
export function viewText(view: InlineView): string {
  let out = '';
  const walk = (nodes: ViewNode[]) => {
    for (const n of nodes) {
      if (n.kind === 'text') out += view.text.slice(n.first, n.first + n.length);
      else if (n.kind === 'element') walk(n.children);
    }
  };
  walk(view.nodes);
  return out;
}

/** Source offset of a caret between shown units (after unit `shown - 1`). */
export function sourceAtShown(view: InlineView, shown: number): number {
  const { ends } = view.units;
  if (shown <= 0) return 0;
  if (shown >= ends.length) return view.source.length;
  return ends[shown - 1];
}

/** Shown offset of a source offset: the units that lie wholly before it. */
export function shownAtSource(view: InlineView, offset: number): number {
  const { ends } = view.units;
  if (offset >= view.source.length) return ends.length;
  let lo = 0;
  let hi = ends.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (ends[mid] <= offset) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

/**
 * Where a caret at source offset `at` is seen: after shown unit `unit - 1`.
 * `places`: `at`, then the hidden markup after it, then the hidden markup
 * before it, every source offset the caret shows at, nearest first.
 */
export function caretPlaces(units: ShownUnits, at: number, sourceLength: number): { unit: number; places: number[] } {
  const { owns } = units;
  let unit = 0;
  while (unit < owns.length && owns[unit][1] <= at) unit++;
  const next = unit < owns.length ? owns[unit][0] : sourceLength;
  const previous = unit > 0 ? owns[unit - 1][1] : 0;
  const places = [at];
  for (let p = at + 1; p <= next; p++) places.push(p);
  for (let p = at - 1; p >= previous; p--) places.push(p);
  return { unit, places };
}
