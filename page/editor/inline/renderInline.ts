// Inline markdown of one block → sanitised HTML, rendered from the block's inline parse.
import { Parser, Renderer, type MarkedOptions, type Tokens } from 'marked';
import { INLINE_OPTIONS, parseInline } from './parseInline';
import { escapeHtml, sanitizeInlineHtml } from './inlineSanitizer';

/** Attributes naming a rendered link's or image's index among the inline edits' matches. */
export const LINK_INDEX_ATTR = 'data-link-idx';
export const IMAGE_INDEX_ATTR = 'data-img-idx';

type Indexed = { mdIndex?: number };

// Only the markup written in the text can carry an index: one typed into raw HTML
// could make a menu edit the wrong link.
const SPOOFED_INDEX = /\sdata-(?:link|img)-idx\s*=\s*(?:"[^"]*"|'[^']*'|[^\s>]*)/gi;

function withIndex(html: string, tag: 'a' | 'img', attr: string, index: number | undefined): string {
  if (index === undefined) return html;
  const open = `<${tag}`;
  return html.startsWith(open) ? `${open} ${attr}="${index}"${html.slice(open.length)}` : html;
}

class IndexingRenderer extends Renderer {
  link(token: Tokens.Link): string {
    return withIndex(super.link(token), 'a', LINK_INDEX_ATTR, (token as Indexed).mdIndex);
  }
  image(token: Tokens.Image): string {
    return withIndex(super.image(token), 'img', IMAGE_INDEX_ATTR, (token as Indexed).mdIndex);
  }
  html(token: Tokens.HTML | Tokens.Tag): string {
    const text = super.html(token).replace(SPOOFED_INDEX, '');
    const index = (token as Indexed).mdIndex;
    if (index === undefined) return text;
    return text.replace(/^<img/i, (m) => `${m} ${IMAGE_INDEX_ATTR}="${index}"`);
  }
}

const options: MarkedOptions = { ...INLINE_OPTIONS, renderer: new IndexingRenderer() };

// The parse gave each written link and image token its index among its links and images,
// so the rendered element names the source the edits change.
function parse(text: string): string {
  const parsed = parseInline(text);
  if (parsed.failed) throw new Error('unreadable inline markdown');
  return Parser.parseInline(parsed.tokens, options) as string;
}

const IMG_TAG = /<img\b[^>]*>/gi;
const QUOTED_SRC = /(\ssrc\s*=\s*)(["'])([^"']*)\2/i;
const FOOTNOTE_REF = /\[\^([^\]\s]+)\]/g;
const ESCAPED = /\\([\\`*_{}[\]()#+\-.!>|~])|\\(?=&gt;)/g;

const NAMED_ENTITIES: Record<string, string> = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'" };

// The resolver works on the source itself, not on its HTML-escaped attribute text.
function decodeAttribute(value: string): string {
  return value.replace(/&(?:#(\d+)|#x([0-9a-f]+)|(amp|lt|gt|quot|apos));/gi, (m, dec, hex, name) => {
    if (name) return NAMED_ENTITIES[name.toLowerCase()];
    const code = dec ? Number(dec) : parseInt(hex, 16);
    return code <= 0x10ffff ? String.fromCodePoint(code) : m;
  });
}

function encodeAttribute(value: string, quote: string): string {
  const text = value.replace(/&/g, '&amp;');
  return quote === '"' ? text.replace(/"/g, '&quot;') : text.replace(/'/g, '&#39;');
}

function resolveImages(html: string, resolve: (src: string) => string): string {
  return html.replace(IMG_TAG, (tag) =>
    tag.replace(
      QUOTED_SRC,
      (_m, lead: string, quote: string, value: string) =>
        `${lead}${quote}${encodeAttribute(resolve(decodeAttribute(value)), quote)}${quote}`,
    ),
  );
}

// Footnote marks go into text only, never into a tag's attributes.
function markFootnotes(html: string): string {
  return html
    .split(/(<[^>]*>)/)
    .map((part) =>
      part.startsWith('<')
        ? part
        : part.replace(FOOTNOTE_REF, (_m, id: string) => `<sup class="md-footnote" data-fn="${id}">${id}</sup>`),
    )
    .join('');
}

// Rendering is pure, so equal text under the same resolver gives equal markup;
// a long document re-renders mostly unchanged blocks (undo, blur, mount).
const CACHE_LIMIT = 20_000;
const plainCache = new Map<string, string>();
const resolverCaches = new WeakMap<(src: string) => string, Map<string, string>>();

export function renderInline(text: string, resolveImageSrc?: (src: string) => string): string {
  if (text === '') return '';
  let cache = plainCache;
  if (resolveImageSrc) {
    cache = resolverCaches.get(resolveImageSrc) ?? new Map();
    resolverCaches.set(resolveImageSrc, cache);
  }
  const hit = cache.get(text);
  if (hit !== undefined) return hit;
  const html = renderUncached(text, resolveImageSrc);
  if (cache.size >= CACHE_LIMIT) cache.clear();
  cache.set(text, html);
  return html;
}

function renderUncached(text: string, resolveImageSrc?: (src: string) => string): string {
  let html: string;
  try {
    html = parse(text);
  } catch {
    return escapeHtml(text);
  }
  if (resolveImageSrc) html = resolveImages(html, resolveImageSrc);
  html = markFootnotes(html);
  html = html.replace(ESCAPED, (_m, ch: string | undefined) => ch ?? '');
  return sanitizeInlineHtml(html);
}
