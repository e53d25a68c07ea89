// The img element of a selection: in the row with the block id, the image the
// renderer gave that index (images of nested rows belong to those rows).
import { IMAGE_INDEX_ATTR } from '../inline/inlineView';

export function imageElementAt(blockId: string, imgIdx: number): HTMLImageElement | null {
  const row = document.querySelector(`[data-block-id="${CSS.escape(blockId)}"]`);
  if (!row) return null;
  for (const img of row.querySelectorAll<HTMLImageElement>(`img[${IMAGE_INDEX_ATTR}="${imgIdx}"]`)) {
    if (img.closest('[data-block-id]') === row) return img;
  }
  return null;
}
