// Image files into the document: stored beside it one after the other, then
// inserted in one store transaction opened only after the last store, so no
// typing during the waits is swallowed by the undo step.
import { AttachmentsRefused } from '../../shared/attachmentsRefused';
import type { DropTarget } from '../model/editorState';
import { insertAtDropTarget } from './dropTarget';
import { oneStep } from '../model/oneStep';
import type { EditorRuntime } from '../model/runtime';

export async function insertImages(rt: EditorRuntime, files: Blob[], target: DropTarget | null = null): Promise<void> {
  if (!rt.filePath()) {
    rt.showToast(rt.t('editor.saveFirstForImage'), 3000);
    return;
  }
  const save = rt.saveImageBlob();
  if (!save) {
    rt.showToast(rt.t('editor.imageSaveUnavailable'), 2000);
    return;
  }
  const markups: string[] = [];
  for (const file of files) {
    let stored: string | null = null;
    try {
      stored = await save(file);
    } catch (e) {
      if (e instanceof AttachmentsRefused) {
        // The same folder refuses every other image too.
        rt.showToast(rt.t(e.refusal === 'link' ? 'editor.attachmentsLink' : 'editor.attachmentsNotFolder'), 5000);
        return;
      }
      console.error('[insertImages] save failed:', e);
    }
    if (stored) markups.push('![](' + stored + ')');
  }
  if (markups.length === 0) {
    rt.showToast(rt.t('editor.imageSaveFailed'), 3000);
    return;
  }
  const api = rt.api();
  oneStep(api, () => {
    if (target) {
      let at = target;
      for (const markup of markups) {
        const id = insertAtDropTarget(rt, at);
        api.updateContent(id, markup);
        at = { blockId: id, position: 'after' };
      }
    } else {
      // A line feed would split a one-line block (a toggle's title) on reload.
      const text = markups.join(' ');
      if (!rt.insertAtCaret(text)) {
        const last = api.blocks[api.blocks.length - 1];
        if (last) api.updateContent(api.insertAfter(last.id, 'p'), text);
      }
    }
  });
  rt.showToast(rt.t('editor.imageAdded', { count: markups.length }), 1200);
}
