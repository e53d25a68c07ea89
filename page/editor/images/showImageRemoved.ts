// A focused block is never rewritten from the store, so after its image is
// removed it must drop the image itself: a stale image left on screen would be
// selected and deleted again under the index of the image after it.
import { blockTextElement } from '../caret';
import { surfaceOf, writeFace } from '../editingSurface';
import { pointAtUnit, unitOffsetAt } from '../renderedDom';
import { renderInline } from '../renderInline';
import type { EditorRuntime } from '../runtime';
import { shownText } from '../views/useEditableSurface';
import { imageElementAt } from './selectedImage';

export function showImageRemoved(rt: EditorRuntime, blockId: string, imgIdx: number, content: string): void {
  const el = blockTextElement(blockId);
  const block = rt.block(blockId);
  if (!el || !block || document.activeElement !== el || surfaceOf(el)?.state !== 'rendered') return;
  const img = imageElementAt(blockId, imgIdx);
  const parent = img?.parentNode;
  const at =
    img && parent && el.contains(img) ? unitOffsetAt(el, parent, Array.prototype.indexOf.call(parent.childNodes, img)) : null;
  writeFace(el, 'rendered', renderInline(shownText({ ...block, content }), rt.resolveImageSrc), false);
  // The caret where the image stood.
  if (at !== null) window.getSelection()?.collapse(...pointAtUnit(el, at));
}
