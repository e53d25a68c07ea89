// Inline markdown of one block → sanitised HTML, with marked's inline parser only.
import { Marked } from 'marked';
import { escapeHtml, sanitizeInlineHtml } from './inlineSanitizer';

const marked = new Marked({ gfm: true, breaks: false, async: false });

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
    tag.replace(QUOTED_SRC, (_m, lead: string, quote: string, value: string) =>
      `${lead}${quote}${encodeAttribute(resolve(decodeAttribute(value)), quote)}${quote}`));
}

// Footnote marks go into text only, never into a tag's attributes.
function markFootnotes(html: string): string {
  return html
    .split(/(<[^>]*>)/)
    .map((part) =>
      part.startsWith('<')
        ? part
        : part.replace(FOOTNOTE_REF, (_m, id: string) => `<sup class="md-footnote" data-fn="${id}">${id}</sup>`))
    .join('');
}

export function renderInline(text: string, resolveImageSrc?: (src: string) => string): string {
  if (text === '') return '';
  let html: string;
  try {
    html = marked.parseInline(text) as string;
  } catch {
    return escapeHtml(text);
  }
  if (resolveImageSrc) html = resolveImages(html, resolveImageSrc);
  html = markFootnotes(html);
  html = html.replace(ESCAPED, (_m, ch: string | undefined) => ch ?? '');
  return sanitizeInlineHtml(html);
}
