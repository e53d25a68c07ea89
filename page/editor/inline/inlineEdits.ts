// Changes the link or image with a given index among a block's parsed links and
// images and returns the changed content.
import { parseInline, type ImageMatch, type LinkMatch, type Span } from './parseInline';

function findLinks(content: string): LinkMatch[] {
  return parseInline(content).links;
}

function findImages(content: string): ImageMatch[] {
  return parseInline(content).images;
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
