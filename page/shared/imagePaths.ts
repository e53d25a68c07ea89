// Where an image or link source of a document lies on disk, and the forms of a
// path written into a document or handed to the system opener (see openRules).
import { folderOf, joinPath, relativePath, separatorOf } from './paths';

/** Sources with these schemes are addresses, not files beside the document. */
const ADDRESS = /^(?:https?:|data:|asset:|file:|blob:|oradel:)/i;
const DRIVE = /^[A-Za-z]:[\\/]/;
const ABSOLUTE = /^(?:[\\/]|[A-Za-z]:[\\/])/;

export const IMAGE_FILE_PATTERN = /\.(?:png|jpe?g|gif|webp|bmp|svg|avif|ico)$/i;

export function isLocalSource(src: string): boolean {
  return src !== '' && !ADDRESS.test(src);
}

function decoded(src: string): string {
  try {
    return decodeURI(src);
  } catch {
    return src;
  }
}

/** Resolves "." and ".." and runs of separators; the root ("/" or "C:\") is kept. */
export function normalisePath(path: string, sep: '/' | '\\'): string {
  const drive = DRIVE.exec(path)?.[0].slice(0, 2) ?? '';
  const rooted = drive !== '' || /^[\\/]/.test(path);
  const parts: string[] = [];
  for (const part of path.slice(drive.length).split(/[\\/]+/)) {
    if (part === '' || part === '.') continue;
    if (part === '..') {
      if (parts.length > 0 && parts[parts.length - 1] !== '..') parts.pop();
      else if (!rooted) parts.push('..');
      continue;
    }
    parts.push(part);
  }
  return (rooted ? drive + sep : '') + parts.join(sep);
}

/**
 * The file a source of the document at `docPath` names, found as the image
 * resolver finds it (escapes decoded, an absolute source kept, else joined to
 * the document's folder) and normalised; null for an address or without a path.
 */
export function localSourcePath(docPath: string | null, src: string): string | null {
  if (!docPath || !isLocalSource(src)) return null;
  const path = decoded(src);
  const sep = separatorOf(docPath);
  if (ABSOLUTE.test(path)) return normalisePath(path, sep);
  return normalisePath(joinPath(folderOf(docPath), path), sep);
}

/** True when `path` (normalised) lies below the folder of the document at `docPath`. */
export function insideDocumentFolder(docPath: string, path: string): boolean {
  const sep = separatorOf(docPath);
  const folder = normalisePath(folderOf(docPath), sep);
  const caseless = DRIVE.test(folder);
  const norm = (p: string) => (caseless ? p.toLowerCase() : p);
  const prefix = folder.endsWith(sep) ? folder : folder + sep;
  return norm(path).startsWith(norm(prefix)) && path.length > prefix.length;
}

/** A "file://" address for a local path, its segments percent-encoded. */
export function fileUrl(path: string): string {
  const segments = path.replace(/\\/g, '/').split('/');
  const encoded = segments.map((s, i) => (i === 0 && /^[A-Za-z]:$/.test(s) ? s : encodeURIComponent(s))).join('/');
  return encoded.startsWith('/') ? 'file://' + encoded : 'file:///' + encoded;
}

// Characters that would end or split the markup: a line break ends the
// paragraph (and a fence after it opens a code block), a backtick can open a
// code span. Each is written as its UTF-8 escapes, which decodeURI takes back.
const UNSAFE_IN_SOURCE = /[% ()<>`\u0000-\u001F\u007F-\u009F\u2028\u2029]/g;

/** A path written as an image source: characters that would end or split the markup are escaped. */
export function encodeSourcePath(path: string): string {
  return path.replace(UNSAFE_IN_SOURCE, (c) =>
    encodeURIComponent(c).replace(/[()]/g, (p) => '%' + p.charCodeAt(0).toString(16).toUpperCase()),
  );
}

/** The markup of an image from the sidebar, referenced where it lies. */
export function sidebarImageMarkup(docPath: string, imagePath: string): string {
  return '![](' + encodeSourcePath(relativePath(folderOf(docPath), imagePath)) + ')';
}
