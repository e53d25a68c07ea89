// Names of the workspace's files: which are images, a document's title, the
// name a rename gives it, and the names of the images stored beside it.
import { baseName } from '../shared/paths';

const IMAGE_PATH = /\.(png|jpe?g|gif|webp|bmp|svg|avif|ico)$/i;

export function isImagePath(path: string): boolean {
  return IMAGE_PATH.test(path);
}

const MARKDOWN_EXT = /\.(md|markdown)$/i;

export function titleFromPath(path: string | null): string {
  if (!path) return '';
  return baseName(path).replace(MARKDOWN_EXT, '');
}

// The name a rename gives the document, or null when nothing usable is left.
export function cleanFileName(name: string): string | null {
  const trimmed = name.trim();
  if (!trimmed) return null;
  const cleaned = trimmed.replace(/[\\/:*?"<>|]/g, '');
  if (!cleaned) return null;
  return MARKDOWN_EXT.test(cleaned) ? cleaned : cleaned + '.md';
}

// The stored image's name base: the document's name less its extension,
// letters, numbers, "_" and "-" only, at most 40 code units.
export function attachmentBase(documentPath: string): string {
  const name = baseName(documentPath);
  const dot = name.lastIndexOf('.');
  const stem = dot >= 0 ? name.slice(0, dot) : name;
  const safe = stem.replace(/[^\p{L}\p{N}_-]/gu, '_').slice(0, 40);
  return safe || 'doc';
}

// Local date and time as YYYYMMDD-HHMMSS.
export function timeStamp(date: Date): string {
  const two = (n: number) => String(n).padStart(2, '0');
  return (
    `${date.getFullYear()}${two(date.getMonth() + 1)}${two(date.getDate())}-` +
    `${two(date.getHours())}${two(date.getMinutes())}${two(date.getSeconds())}`
  );
}
