// The address a link in a document opens: a relative one points into the
// document's folder, as a file: address; one with a scheme, or an absolute
// path, goes as written.
import { dirname } from './paths';

const SCHEME = /^[A-Za-z][A-Za-z0-9+.-]*:/;
const ABSOLUTE = /^[\\/]/;

function folderUrl(folder: string): string {
  const path = folder.replace(/\\/g, '/');
  const segments = path.split('/').map((s, i) => (i === 0 && /^[A-Za-z]:$/.test(s) ? s : encodeURIComponent(s)));
  const joined = segments.join('/');
  return `file://${joined.startsWith('/') ? '' : '/'}${joined}${joined.endsWith('/') ? '' : '/'}`;
}

export function linkAddress(href: string, documentPath: string | null): string {
  if (!documentPath || SCHEME.test(href) || ABSOLUTE.test(href)) return href;
  try {
    return new URL(href, folderUrl(dirname(documentPath))).href;
  } catch {
    return href;
  }
}
