// Path rules of the workspace: both "\" and "/" separate, a path keeps the
// separator it already uses.

export function separatorOf(path: string): string {
  return path.includes('\\') ? '\\' : '/';
}

// The path less its last separator and the segment after it.
export function folderPart(path: string): string {
  const sep = separatorOf(path);
  const last = path.lastIndexOf(sep);
  if (last < 0 || last === path.length - 1) return path;
  return path.slice(0, last);
}

// The text after the last "\" or "/".
export function baseName(path: string): string {
  return path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
}

// The last segment, or the whole path when it ends in a separator.
export function displayName(path: string): string {
  return baseName(path) || path;
}

export function joinPath(folder: string, name: string): string {
  const sep = separatorOf(folder);
  return folder.endsWith(sep) || folder.endsWith('/') ? folder + name : folder + sep + name;
}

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
