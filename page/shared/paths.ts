// Path helpers for turning an image path into a link relative to a document.
// Both "/" and "\" separate segments.

export function dirname(path: string): string {
  const last = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  if (last <= 0) return path;
  return path.slice(0, last);
}

const DRIVE = /^([A-Za-z]):/;

export function relativePath(folder: string, target: string): string {
  const folderDrive = DRIVE.exec(folder);
  const targetDrive = DRIVE.exec(target);
  if (folderDrive && targetDrive && folderDrive[1].toLowerCase() !== targetDrive[1].toLowerCase()) {
    return target;
  }
  const split = (p: string) => p.split(/[\\/]/).filter((s) => s.length > 0);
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
