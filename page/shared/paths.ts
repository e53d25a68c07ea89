// Path rules of the page, one set for the Windows and the POSIX forms: both
// "\" and "/" separate segments, "C:\" and "/" are roots, and a path keeps
// the separator it already uses.

const SEPARATOR = /[\\/]/;
const DRIVE = /^([A-Za-z]):/;

export function separatorOf(path: string): '/' | '\\' {
  return path.includes('\\') ? '\\' : '/';
}

// The root the path starts from: "C:\", "C:", "/", or "" for a relative path.
function rootOf(path: string): string {
  return /^(?:[A-Za-z]:)?[\\/]?/.exec(path)?.[0] ?? '';
}

/**
 * The folder holding the file or folder at `path`: its root for a file in
 * the root, "" for a bare name. A separator at the end is not a segment.
 */
export function folderOf(path: string): string {
  const root = rootOf(path);
  const trimTo = (end: number) => {
    while (end > root.length && SEPARATOR.test(path[end - 1])) end--;
    return end;
  };
  const rest = path.slice(root.length, trimTo(path.length));
  const last = Math.max(rest.lastIndexOf('/'), rest.lastIndexOf('\\'));
  return last < 0 ? root : path.slice(0, trimTo(root.length + last));
}

/** The text after the last "\" or "/". */
export function baseName(path: string): string {
  return path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
}

/** The last segment, or the whole path when it ends in a separator. */
export function displayName(path: string): string {
  return baseName(path) || path;
}

/** The name inside the folder, with the folder's separator; a bare name without a folder. */
export function joinPath(folder: string, name: string): string {
  if (folder === '') return name;
  return SEPARATOR.test(folder[folder.length - 1]) ? folder + name : folder + separatorOf(folder) + name;
}

/** The path of `target` from `folder`, "/"-separated; `target` itself on another drive. */
export function relativePath(folder: string, target: string): string {
  const folderDrive = DRIVE.exec(folder);
  const targetDrive = DRIVE.exec(target);
  if (folderDrive && targetDrive && folderDrive[1].toLowerCase() !== targetDrive[1].toLowerCase()) {
    return target;
  }
  const split = (p: string) => p.split(SEPARATOR).filter((s) => s.length > 0);
  const from = split(folder);
  const to = split(target);
  // Windows paths compare without case; POSIX folder names differ by case.
  const caseless = folderDrive !== null || targetDrive !== null;
  const same = (a: string, b: string) => (caseless ? a.toLowerCase() === b.toLowerCase() : a === b);
  let common = 0;
  while (common < from.length && common < to.length && same(from[common], to[common])) common++;
  const ups = from.slice(common).map(() => '..');
  return [...ups, ...to.slice(common)].join('/');
}
