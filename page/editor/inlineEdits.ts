// Finds the link or image with a given index in a block's inline markdown and
// returns the changed content; and recognises typed block prefixes.
import type { BlockType } from './block';

interface Span {
  start: number;
  end: number;
}

interface LinkMatch extends Span {
  text: string;
  dest: string;
}

interface ImageMatch extends Span {
  markup: string;
  src: string;
  alt: string;
}

function findLinks(content: string): LinkMatch[] {
  const links: LinkMatch[] = [];
  // Image matches are consumed here too, so "[i](p)" inside "![i](p)" is no link.
  for (const m of content.matchAll(/(!?)\[([^\]]*)\]\(([^)]+)\)/g)) {
    if (m[1] === '!') continue;
    links.push({ start: m.index, end: m.index + m[0].length, text: m[2], dest: m[3] });
  }
  return links;
}

function htmlAttribute(tag: string, name: string): string {
  const m = new RegExp(`(?<![A-Za-z0-9_])${name}=["']([^"']*)["']`, 'i').exec(tag);
  return m ? m[1] : '';
}

function findImages(content: string): ImageMatch[] {
  const images: ImageMatch[] = [];
  for (const m of content.matchAll(/!\[([^\]]*)\]\(([^)]+)\)/g)) {
    images.push({ start: m.index, end: m.index + m[0].length, markup: m[0], src: m[2], alt: m[1] });
  }
  for (const m of content.matchAll(/<img\s[^>]*>/gi)) {
    images.push({
      start: m.index,
      end: m.index + m[0].length,
      markup: m[0],
      src: htmlAttribute(m[0], 'src'),
      alt: htmlAttribute(m[0], 'alt'),
    });
  }
  return images.sort((a, b) => a.start - b.start);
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
