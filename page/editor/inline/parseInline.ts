// The one reading of a block's inline markdown: marked's inline tokens, each
// with the source range it came from and the range of what it shows between
// its markers. Rendering, the offset map, selection edits, splitting,
// formatting and the link and image edits all read this parse.
import { Lexer, type Token } from 'marked';

export const INLINE_OPTIONS = { gfm: true, breaks: false, async: false } as const;

export interface Span {
  start: number;
  end: number;
}

export interface InlineNode extends Span {
  /** The token's type ("text", "strong", "link", "html" for a tag...). */
  type: string;
  /** The part between the markers: shown text (link text, alt text, code, the escaped character). */
  innerStart: number;
  innerEnd: number;
  token: Token;
  children: InlineNode[];
  /** A written link's or image's index among the parse's links or images. */
  index?: number;
}

export interface LinkMatch extends Span {
  text: string;
  dest: string;
}

export interface ImageMatch extends Span {
  markup: string;
  src: string;
  alt: string;
}

export interface InlineParse {
  source: string;
  tokens: Token[];
  nodes: InlineNode[];
  /** Links written as "[text](dest)", in source order; autolinks and HTML anchors are not. */
  links: LinkMatch[];
  /** Images, markdown and HTML "<img>", in source order. */
  images: ImageMatch[];
  /** The lexer gave up: the text shows as written. */
  failed: boolean;
}

const IMG_TAG = /^<img\s/i;

export function isImageTag(raw: string): boolean {
  return IMG_TAG.test(raw);
}

// Index after the "]" closing the "[" at `open` in a token's own text.
function bracketEnd(s: string, open: number): number {
  let depth = 0;
  for (let i = open; i < s.length; i++) {
    const c = s[i];
    if (c === '\\') i++;
    else if (c === '[') depth++;
    else if (c === ']' && --depth === 0) return i + 1;
  }
  return -1;
}

function htmlAttribute(tag: string, name: string): string {
  const m = new RegExp(`(?<![A-Za-z0-9_])${name}=["']([^"']*)["']`, 'i').exec(tag);
  return m ? m[1] : '';
}

function innerOf(token: Token, start: number): [number, number] {
  const raw = token.raw;
  const end = start + raw.length;
  const children = (token as { tokens?: Token[] }).tokens;
  switch (token.type) {
    case 'escape':
      return [start + 1, end];
    case 'image': {
      const close = bracketEnd(raw, 1);
      return close < 0 ? [start + 2, start + 2] : [start + 2, start + close - 1];
    }
    case 'codespan': {
      const lead = /^`+/.exec(raw)![0].length;
      const content = raw.length - 2 * lead;
      const text = (token as { text?: string }).text ?? '';
      const pad = content > text.length ? 1 : 0;
      return [start + lead + pad, start + lead + pad + text.length];
    }
    case 'text':
    case 'html':
    case 'br':
      return [start, end];
  }
  if (token.type === 'link' && raw.startsWith('[')) {
    const close = bracketEnd(raw, 0);
    if (close > 0) return [start + 1, start + close - 1];
  }
  if (children && children.length > 0) {
    const inner = children.map((t) => t.raw).join('');
    const at = raw.indexOf(inner);
    if (at >= 0) return [start + at, start + at + inner.length];
  }
  return [start, end];
}

const source = (parse: InlineParse, start: number, end: number) => parse.source.slice(start, end);

function build(tokens: Token[], base: number, parse: InlineParse): InlineNode[] {
  const nodes: InlineNode[] = [];
  let offset = base;
  for (const token of tokens) {
    const start = offset;
    const end = start + token.raw.length;
    const [innerStart, innerEnd] = innerOf(token, start);
    const node: InlineNode = { type: token.type, start, end, innerStart, innerEnd, token, children: [] };
    if (token.type === 'link' && token.raw.startsWith('[') && token.raw.endsWith(')')) {
      const close = bracketEnd(token.raw, 0);
      if (close > 0 && token.raw[close] === '(') {
        node.index = parse.links.length;
        parse.links.push({ start, end, text: token.raw.slice(1, close - 1), dest: token.raw.slice(close + 1, -1) });
      }
    } else if (token.type === 'image') {
      const close = bracketEnd(token.raw, 1);
      node.index = parse.images.length;
      parse.images.push({
        start,
        end,
        markup: token.raw,
        alt: close < 0 ? '' : token.raw.slice(2, close - 1),
        src: close < 0 ? '' : token.raw.slice(close + 1, -1),
      });
    } else if (token.type === 'html' && isImageTag(token.raw)) {
      node.index = parse.images.length;
      parse.images.push({
        start,
        end,
        markup: token.raw,
        src: htmlAttribute(token.raw, 'src'),
        alt: htmlAttribute(token.raw, 'alt'),
      });
    }
    (token as { mdIndex?: number }).mdIndex = node.index;
    const children = (token as { tokens?: Token[] }).tokens;
    const inner = source(parse, innerStart, innerEnd);
    if (children && children.length > 0 && token.type !== 'image') {
      // A link's text reaches its tokens with "\[" and "\]" unescaped: its ranges come from the text as written.
      const written = children.map((t) => t.raw).join('') === inner;
      if (written || innerEnd - innerStart < end - start) {
        node.children = build(written ? children : Lexer.lexInline(inner, INLINE_OPTIONS), innerStart, parse);
      }
    }
    nodes.push(node);
    offset = end;
  }
  return nodes;
}

function parseUncached(source: string): InlineParse {
  const parse: InlineParse = { source, tokens: [], nodes: [], links: [], images: [], failed: false };
  try {
    parse.tokens = source === '' ? [] : Lexer.lexInline(source, INLINE_OPTIONS);
    parse.nodes = build(parse.tokens, 0, parse);
  } catch {
    return { source, tokens: [], nodes: [], links: [], images: [], failed: true };
  }
  return parse;
}

// Parsing is pure: a keystroke asks for the same block's parse several times.
const CACHE_LIMIT = 2_000;
const cache = new Map<string, InlineParse>();

export function parseInline(source: string): InlineParse {
  const hit = cache.get(source);
  if (hit) return hit;
  const parse = parseUncached(source);
  if (cache.size >= CACHE_LIMIT) cache.clear();
  cache.set(source, parse);
  return parse;
}

/** Every node of the parse, outer before inner, in source order. */
export function allNodes(parse: InlineParse): InlineNode[] {
  const out: InlineNode[] = [];
  const walk = (nodes: InlineNode[]) => {
    for (const n of nodes) {
      out.push(n);
      walk(n.children);
    }
  };
  walk(parse.nodes);
  return out;
}
