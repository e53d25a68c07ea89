// What the image menu's items do.
import { getBlock } from '../model/blockTree';
import type { ImageMenuState } from '../model/editorState';
import { imageSrcAt } from '../inline/inlineEdits';
import { openTarget } from '../links/openAddress';
import { imageTarget } from '../links/openRules';
import { copyFromImageMenu } from './clipboard';
import type { EditorRuntime } from '../model/runtime';
import { deleteImage } from './deleteImage';

export function imageMenuActions(rt: EditorRuntime, state: ImageMenuState, close: () => void) {
  return {
    onClose: close,
    onCopyImage: () => void copyFromImageMenu(rt, 'image', state),
    onCopyUrl: () => void copyFromImageMenu(rt, 'url', state),
    onCopyMarkdown: () => void copyFromImageMenu(rt, 'markdown', state),
    onOpen: () => {
      // The written source where the block holds it (a table keeps its images in its rows): the shown one.
      const block = getBlock(rt.api().blocks, state.blockId);
      const written = block ? imageSrcAt(block.content, state.imgIdx) : null;
      openTarget(rt, imageTarget(written ?? state.src, rt.filePath()));
      close();
    },
    onRemove: () => void deleteImage(rt, state.blockId, state.imgIdx),
  };
}
