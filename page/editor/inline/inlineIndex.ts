// The index of a rendered link or image among the matches of the inline edits'
// scanner (replaceLink, unlinkAt, removeImageAt, setImageWidth...). The renderer
// writes it on each element it made from markup the scanner knows; autolinks and
// raw HTML anchors carry none, so no menu can edit the wrong source with them.
import { IMAGE_INDEX_ATTR, LINK_INDEX_ATTR } from './inlineView';

function read(el: Element, attr: string): number | null {
  const value = el.getAttribute(attr);
  return value !== null && /^\d+$/.test(value) ? Number(value) : null;
}

/** Link index of a rendered `a` (or of the link around `el`), or null. */
export function linkIndexOf(el: Element): number | null {
  const a = el.closest('a');
  return a ? read(a, LINK_INDEX_ATTR) : null;
}

/** Image index of a rendered `img`, or null. */
export function imageIndexOf(el: Element): number | null {
  return el.nodeName === 'IMG' ? read(el, IMAGE_INDEX_ATTR) : null;
}
