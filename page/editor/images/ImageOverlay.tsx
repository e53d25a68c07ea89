// The selected image's outline with four corner handles that resize it.
import type { MouseEvent as ReactMouseEvent } from 'react';
import { getBlock } from '../model/blockTree';
import { setImageWidth } from '../inline/inlineEdits';
import type { ImageSelection } from '../model/editorState';
import type { EditorRuntime } from '../model/runtime';
import { imageElementAt } from './selectedImage';
import './images.css';

export type Corner = 'nw' | 'ne' | 'sw' | 'se';
export interface ImageOverlayProps {
  selection: ImageSelection;
  rt: EditorRuntime;
}

const CORNERS: Corner[] = ['nw', 'ne', 'sw', 'se'];
export const MIN_IMAGE_WIDTH = 20;

export function startImageResize(rt: EditorRuntime, down: MouseEvent, corner: Corner): void {
  const sel = rt.ui().imageSelection;
  if (!sel) return;
  down.preventDefault();
  down.stopPropagation();
  const x0 = down.clientX;
  const { blockId, imgIdx, ratio, width: startWidth } = sel;
  const direction = corner === 'ne' || corner === 'se' ? 1 : -1;
  const img = imageElementAt(blockId, imgIdx);
  const blocksAtStart = rt.api().blocks;
  const onMove = (e: MouseEvent) => {
    const width = Math.max(MIN_IMAGE_WIDTH, startWidth + (e.clientX - x0) * direction);
    if (img && img.isConnected) {
      img.style.width = `${width}px`;
      img.style.height = 'auto';
      const rect = img.getBoundingClientRect();
      rt.setUi((ui) =>
        ui.imageSelection ? { imageSelection: { ...ui.imageSelection, width: rect.width, height: rect.height, rect } } : {},
      );
    } else {
      rt.setUi((ui) => (ui.imageSelection ? { imageSelection: { ...ui.imageSelection, width, height: width / ratio } } : {}));
    }
  };
  const onUp = () => {
    document.removeEventListener('mousemove', onMove);
    document.removeEventListener('mouseup', onUp);
    const finalWidth = img && img.isConnected ? img.getBoundingClientRect().width : startWidth;
    const block = getBlock(blocksAtStart, blockId);
    if (!block) return;
    const next = setImageWidth(block.content, imgIdx, finalWidth);
    if (next !== block.content) rt.api().updateContent(blockId, next);
  };
  document.addEventListener('mousemove', onMove);
  document.addEventListener('mouseup', onUp);
}

export function ImageOverlay({ selection, rt }: ImageOverlayProps) {
  const { rect } = selection;
  return (
    <div
      className="img-overlay"
      ref={(el) => {
        rt.refs.imageOverlay = el;
      }}
      style={{ top: rect.top, left: rect.left, width: rect.width, height: rect.height }}
    >
      {CORNERS.map((corner) => (
        <div
          key={corner}
          className={`img-overlay__handle img-overlay__handle--${corner}`}
          onMouseDown={(e: ReactMouseEvent) => startImageResize(rt, e.nativeEvent, corner)}
        />
      ))}
    </div>
  );
}
