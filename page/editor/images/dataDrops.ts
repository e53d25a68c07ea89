// Drags that arrive as the page's drag-and-drop events: an image of the
// document moved elsewhere, an image from the sidebar, files from other programs.
import { getBlock } from '../model/blockTree';
import { imageMarkupAt, removeImageAt } from '../inline/inlineEdits';
import { imageIndexOf } from '../inline/inlineIndex';
import { oneStep } from '../model/oneStep';
import { insertImages } from './insertImages';
import { IMAGE_FILE_PATTERN, sidebarImageMarkup } from '../../shared/imagePaths';
import type { EditorRuntime } from '../model/runtime';
import { dropTargetAt, insertAtDropTarget } from './dropTarget';

export const DOC_IMAGE_TYPE = 'application/x-oradel-img';
export const SIDEBAR_IMAGE_TYPE = 'application/x-sidebar-image';

function carriesFiles(dt: DataTransfer): boolean {
  return dt.types.includes('Files') || dt.types.includes('application/x-moz-file');
}

export function handleImageDragStart(rt: EditorRuntime, e: DragEvent): void {
  const target = e.target instanceof Element ? e.target : null;
  if (!target || target.nodeName !== 'IMG' || !e.dataTransfer) return;
  const blockId = target.closest('[data-block-id]')?.getAttribute('data-block-id');
  if (!blockId) return;
  const imgIdx = imageIndexOf(target) ?? -1;
  e.dataTransfer.effectAllowed = 'move';
  e.dataTransfer.setData(DOC_IMAGE_TYPE, `${blockId}:${imgIdx}`);
  e.dataTransfer.setData('text/plain', (target as HTMLImageElement).src);
  rt.refs.draggedImage = { blockId, imgIdx };
  rt.setUi({ imageSelection: null });
}

export function handleDragOver(rt: EditorRuntime, e: DragEvent): void {
  const dt = e.dataTransfer;
  const own = rt.refs.draggedImage !== null;
  if (!dt || !(own || carriesFiles(dt) || dt.types.includes(SIDEBAR_IMAGE_TYPE))) return;
  e.preventDefault();
  dt.dropEffect = own ? 'move' : 'copy';
  rt.setUi({ imageDropTarget: dropTargetAt(e.clientX, e.clientY) });
}

export function handleDragEnd(rt: EditorRuntime): void {
  rt.refs.draggedImage = null;
  rt.setUi({ imageDropTarget: null });
}

/** A drag from another program that leaves without dropping gets no dragend: clear its marks. */
export function handleDragLeave(rt: EditorRuntime, e: DragEvent): void {
  const inner = rt.inner();
  if (!inner || !rt.ui().imageDropTarget) return;
  const r = inner.getBoundingClientRect();
  const inside = e.clientX >= r.left && e.clientX < r.right && e.clientY >= r.top && e.clientY < r.bottom;
  const into = e.relatedTarget instanceof Node && inner.contains(e.relatedTarget);
  if (!inside && !into) rt.setUi({ imageDropTarget: null });
}

export function handleDrop(rt: EditorRuntime, e: DragEvent): void {
  const dt = e.dataTransfer;
  const dragged = rt.refs.draggedImage;
  const sidebarPath = dt?.getData(SIDEBAR_IMAGE_TYPE) ?? '';
  const files = dt ? Array.from(dt.files) : [];
  if (!dragged && !sidebarPath && files.length === 0) return;
  e.preventDefault();
  e.stopPropagation();
  const t = dropTargetAt(e.clientX, e.clientY);
  rt.refs.draggedImage = null;
  rt.setUi({ imageDropTarget: null });
  const api = rt.api();

  if (dragged) {
    const block = t ? getBlock(api.blocks, dragged.blockId) : null;
    const markup = block ? imageMarkupAt(block.content, dragged.imgIdx) : null;
    if (!t || !block || markup === null) return;
    const rest = removeImageAt(block.content, dragged.imgIdx);
    // A toggle emptied of its title keeps its children, and the child the image became.
    const holdsBlocks = (block.children?.length ?? 0) > 0 || (t.position === 'into-end' && t.blockId === block.id);
    oneStep(api, () => {
      if (rest !== block.content) api.updateContent(block.id, rest);
      api.updateContent(insertAtDropTarget(rt, t), markup);
      if (rest.trim() === '' && !holdsBlocks) api.remove(block.id);
    });
    return;
  }

  if (sidebarPath) {
    if (!t) return;
    const docPath = rt.filePath();
    if (!docPath) {
      rt.showToast(rt.t('editor.saveFirstForPath'), 3000);
      return;
    }
    oneStep(api, () => api.updateContent(insertAtDropTarget(rt, t), sidebarImageMarkup(docPath, sidebarPath)));
    return;
  }

  const images = files.filter((f) => f.type.startsWith('image/') || IMAGE_FILE_PATTERN.test(f.name));
  if (images.length === 0) {
    rt.showToast(rt.t('editor.notImage'), 2500);
    return;
  }
  void insertImages(rt, images, t);
}
