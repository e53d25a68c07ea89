// What the image menu's items do.
import { getBlock } from '../blockTree';
import type { ImageMenuState } from '../editorState';
import { imageSrcAt } from '../inlineEdits';
import { openAddress } from '../openAddress';
import { copyImageBlob, copyText } from '../paste';
import type { EditorRuntime } from '../runtime';
import { deleteImage } from './deleteImage';
import { openableAddress } from './imagePaths';

export function imageMenuActions(rt: EditorRuntime, state: ImageMenuState, close: () => void) {
  const copy = async (done: Promise<boolean>, ok: string, failed: string, failedMs: number) => {
    close();
    const success = await done;
    rt.showToast(rt.t(success ? ok : failed), success ? 1500 : failedMs);
  };
  return {
    onClose: close,
    onCopyImage: () => void copy(copyImageBlob(state.src), 'editor.imageCopied', 'editor.imageCopyFailed', 2500),
    onCopyUrl: () => void copy(copyText(state.src), 'editor.urlCopied', 'editor.urlCopyFailed', 1500),
    onCopyMarkdown: () =>
      void copy(copyText('![' + state.alt + '](' + state.src + ')'), 'editor.markdownCopied', 'editor.copyFailed', 1500),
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
