// Turns an image source written in a document into an address the webview can load.
import { assetUrl, isHosted } from '../../host/core';

const LOADABLE = /^(?:https?:|data:|asset:|file:|blob:|oradel:)/i;
const ABSOLUTE = /^(?:[\\/]|[A-Za-z]:[\\/])/;

// The inline renderer hands over sources percent-escaped ("my%20pic.png").
function unescapePath(src: string): string {
  try {
    return decodeURI(src);
  } catch {
    return src;
  }
}

/** The resolver for images of the document at `filePath` (none: sources stay as written). */
export function makeImageSrcResolver(filePath: string | null | undefined): (src: string) => string {
  return (src) => {
    if (src === '' || LOADABLE.test(src) || !filePath || !isHosted()) return src;
    const path = unescapePath(src);
    const sep = filePath.includes('\\') ? '\\' : '/';
    let full: string;
    if (ABSOLUTE.test(path)) {
      full = path;
    } else {
      const cut = Math.max(filePath.lastIndexOf('/'), filePath.lastIndexOf('\\'));
      full = filePath.slice(0, Math.max(cut, 0)) + sep + path.replace(/[\\/]+/g, sep);
    }
    try {
      return assetUrl(full);
    } catch {
      return src;
    }
  };
}
