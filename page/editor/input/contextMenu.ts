// Right presses on images and links inside rows open the image menu or the link popover.
import { imageIndexOf, linkIndexOf } from '../inline/inlineIndex';
import type { EditorRuntime } from '../model/runtime';

function rowId(el: Element): string | null {
  return el.closest('[data-block-id]')?.getAttribute('data-block-id') ?? null;
}

export function handleEditorContextMenu(rt: EditorRuntime, e: MouseEvent): void {
  const target = e.target instanceof Element ? e.target : null;
  // A table's text lives in its rows: these panels' edits could not reach it.
  if (!target || target.closest('.block--table')) return;
  if (target.nodeName === 'IMG') {
    const blockId = rowId(target);
    if (!blockId) return;
    // An image the edits do not know gets an index they find nothing at.
    const imgIdx = imageIndexOf(target) ?? -1;
    e.preventDefault();
    e.stopPropagation();
    rt.setUi({
      openImageMenu: {
        blockId,
        imgIdx,
        src: target.getAttribute('src') ?? '',
        alt: target.getAttribute('alt') ?? '',
        top: e.clientY,
        left: e.clientX,
      },
      imageSelection: null,
    });
    return;
  }
  const a = target.closest('a');
  const blockId = a ? rowId(a) : null;
  if (!a || !blockId) return;
  e.preventDefault();
  e.stopPropagation();
  rt.setUi({
    openLinkPopover: {
      blockId,
      linkIdx: linkIndexOf(a) ?? -1,
      text: a.textContent ?? '',
      url: a.getAttribute('href') ?? '',
      top: e.clientY,
      left: e.clientX,
    },
  });
}
