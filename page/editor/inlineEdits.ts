// Finds the link or image with a given index in a block's inline markdown and
// returns the changed content; and recognises typed block prefixes.
import type { BlockType } from './block';

export interface Span {
  start: number;
  end: number;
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

// One left-to-right scan that knows every form the edits below write: "\]" in
// a link's text, "\)" and balanced parentheses in a destination, and the HTML
// image tag of a resized image. Images are consumed here too, so "[i](p)"
// inside "![i](p)" is no link. `start` is where the renderer's token begins.
export interface InlineSpans {
  links: LinkMatch[];
  images: ImageMatch[];
}

// End of "[...]" starting at `open` (index after the "]"), with nesting and escapes.
function bracketEnd(s: string, open: number): number {
  let depth = 0;
  for (let i = open; i < s.length; i++) {
    const c = s[i];
    if (c === '\\') i++;
    else if (c === '[') depth++;
    else if (c === ']' && --depth === 0) return i + 1;
    else if (c === '\n') return -1;
  }
  return -1;
}

// End of "(...)" starting at `open` (index after the ")"): "<...>" destinations,
// escapes, quoted titles and balanced parentheses.
function parenEnd(s: string, open: number): number {
  let i = open + 1;
  if (s[i] === '<') {
    while (i < s.length && s[i] !== '>' && s[i] !== '\n') i += s[i] === '\\' ? 2 : 1;
    if (s[i] !== '>') return -1;
    i++;
  }
  let depth = 0;
  let quote = '';
  for (; i < s.length; i++) {
    const c = s[i];
    if (c === '\\') i++;
    else if (c === '\n') return -1;
    else if (quote) {
      if (c === quote) quote = '';
    } else if ((c === '"' || c === "'") && /\s/.test(s[i - 1] ?? '')) quote = c;
    else if (c === '(') depth++;
    else if (c === ')') {
      if (depth === 0) return i + 1;
      depth--;
    }
  }
  return -1;
}

// End of an "<img ...>" tag at `at` (index after the ">"), quotes respected.
function imgTagEnd(s: string, at: number): number {
  let quote = '';
  for (let i = at + 4; i < s.length; i++) {
    const c = s[i];
    if (quote) {
      if (c === quote) quote = '';
    } else if (c === '"' || c === "'") quote = c;
    else if (c === '>') return i + 1;
  }
  return -1;
}

export function scanInline(content: string): InlineSpans {
  const links: LinkMatch[] = [];
  const images: ImageMatch[] = [];
  for (let i = 0; i < content.length; i++) {
    const c = content[i];
    if (c === '\\') {
      i++;
      continue;
    }
    if (c === '<' && /^<img\s/i.test(content.slice(i, i + 5))) {
      const end = imgTagEnd(content, i);
      if (end < 0) continue;
      const markup = content.slice(i, end);
      images.push({ start: i, end, markup, src: htmlAttribute(markup, 'src'), alt: htmlAttribute(markup, 'alt') });
      i = end - 1;
      continue;
    }
    const image = c === '!' && content[i + 1] === '[';
    if (c !== '[' && !image) continue;
    const open = image ? i + 1 : i;
    const close = bracketEnd(content, open);
    if (close < 0 || content[close] !== '(') continue;
    const end = parenEnd(content, close);
    if (end < 0) continue;
    const text = content.slice(open + 1, close - 1);
    const dest = content.slice(close + 1, end - 1);
    if (image) images.push({ start: i, end, markup: content.slice(i, end), src: dest, alt: text });
    else links.push({ start: i, end, text, dest });
    i = end - 1;
  }
  return { links, images };
}

function findLinks(content: string): LinkMatch[] {
  return scanInline(content).links;
}

function htmlAttribute(tag: string, name: string): string {
  const m = new RegExp(`(?<![A-Za-z0-9_])${name}=["']([^"']*)["']`, 'i').exec(tag);
  return m ? m[1] : '';
}

function findImages(content: string): ImageMatch[] {
  return scanInline(content).images;
}

function splice(content: string, span: Span, replacement: string): string {
  return content.slice(0, span.start) + replacement + content.slice(span.end);
}

export function replaceLink(content: string, index: number, text: string, dest: string): string {
  const link = findLinks(content)[index];
  if (!link) return content;
  return splice(content, link, `[${text.replace(/]/g, '\\]')}](${dest.replace(/\)/g, '\\)')})`);
}

export function unlinkAt(content: string, index: number): string {
  const link = findLinks(content)[index];
  return link ? splice(content, link, link.text) : content;
}

export function imageMarkupAt(content: string, index: number): string | null {
  return findImages(content)[index]?.markup ?? null;
}

export function imageSrcAt(content: string, index: number): string | null {
  const image = findImages(content)[index];
  return image ? image.src : null;
}

export function removeImageAt(content: string, index: number): string {
  const image = findImages(content)[index];
  return image ? splice(content, image, '') : content;
}

// Quotes of either kind would end the attribute value for our own image parser.
function attributeText(value: string): string {
  return value.replace(/"/g, '&quot;').replace(/'/g, '&#39;');
}

export function setImageWidth(content: string, index: number, width: number): string {
  const image = findImages(content)[index];
  if (!image) return content;
  const px = Math.max(20, Math.floor(width + 0.5));
  const alt = image.alt !== '' ? ` alt="${attributeText(image.alt)}"` : '';
  return splice(content, image, `<img src="${attributeText(image.src)}"${alt} width="${px}">`);
}

export interface PrefixMatch {
  type: BlockType;
  rest: string;
}

const PREFIXES: [RegExp, BlockType][] = [
  [/^###### /, 'h6'],
  [/^##### /, 'h5'],
  [/^#### /, 'h4'],
  [/^### /, 'h3'],
  [/^## /, 'h2'],
  [/^# /, 'h1'],
  [/^[*+-] /, 'ul'],
  [/^1\. /, 'ol'],
  [/^\[ ?\] /, 'todo'],
  [/^["«] /, 'quote'],
];

export function matchPrefix(text: string): PrefixMatch | null {
  for (const [pattern, type] of PREFIXES) {
    const m = pattern.exec(text);
    if (m) return { type, rest: text.slice(m[0].length) };
  }
  return null;
}
