// While an image is selected: Escape, Delete and Backspace are taken before any
// other key handling of the page, and the overlay follows the image on scroll and resize.
import { useEffect } from 'react';
import type { Block } from '../model/block';
import { targetIsField } from './keys/dispatcher';
import type { EditorRuntime } from '../model/runtime';
import { deleteSelectedImage } from '../images/deleteImage';
import { imageElementAt } from '../images/selectedImage';

export function useImageSelection(
  rt: EditorRuntime,
  blockId: string | null,
  imgIdx: number,
  blocks: Block[],
  filePath: string | null,
): void {
  useEffect(() => {
    if (blockId === null) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') {
        rt.setUi({ imageSelection: null });
      } else if ((e.key === 'Delete' || e.key === 'Backspace') && !targetIsField(e)) {
        e.preventDefault();
        e.stopPropagation();
        void deleteSelectedImage(rt);
      }
    };
    const follow = () => {
      const img = imageElementAt(blockId, imgIdx);
      if (!img) {
        rt.setUi({ imageSelection: null });
        return;
      }
      const r = img.getBoundingClientRect();
      const overlay = rt.refs.imageOverlay;
      if (!overlay) return;
      overlay.style.top = `${r.top}px`;
      overlay.style.left = `${r.left}px`;
      overlay.style.width = `${r.width}px`;
      overlay.style.height = `${r.height}px`;
    };
    window.addEventListener('keydown', onKey, true);
    window.addEventListener('scroll', follow, true);
    window.addEventListener('resize', follow);
    return () => {
      window.removeEventListener('keydown', onKey, true);
      window.removeEventListener('scroll', follow, true);
      window.removeEventListener('resize', follow);
    };
  }, [rt, blockId, imgIdx, blocks, filePath]);
}
