/** The name the title bar shows: the path's last segment, else the whole path. */
export function titleFileName(path: string | null, untitled: string): string {
  if (path === null || path === '') return untitled;
  const last = path.split(/[/\\]/).pop() ?? '';
  return last === '' ? path : last;
}
