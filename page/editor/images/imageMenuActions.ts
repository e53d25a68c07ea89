// What the image menu's items do.
import { getBlock } from '../blockTree';
import type { ImageMenuState } from '../editorState';
import { imageSrcAt } from '../inlineEdits';
import { openAddress } from '../openAddress';
import { copyFromImageMenu } from '../clipboard';
import type { EditorRuntime } from '../runtime';
import { deleteImage } from './deleteImage';
import { openableAddress } from './imagePaths';

export function imageMenuActions(rt: EditorRuntime, state: ImageMenuState, close: () => void) {
  return {
    onClose: close,
    onCopyImage: () => void copyFromImageMenu(rt, 'image', state),
    onCopyUrl: () => void copyFromImageMenu(rt, 'url', state),
    onCopyMarkdown: () => void copyFromImageMenu(rt, 'markdown', state),
    onOpen: () => {
      // The shown address of a local image is an asset address the system opener cannot use.
      const block = getBlock(rt.api().blocks, state.blockId);
      const written = block ? imageSrcAt(block.content, state.imgIdx) : null;
      openAddress(written !== null ? openableAddress(rt.filePath(), written) : state.src);
      close();
    },
    onRemove: () => void deleteImage(rt, state.blockId, state.imgIdx),
  };
}
