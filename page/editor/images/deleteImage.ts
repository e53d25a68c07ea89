// Deleting an image: ask, remove its markup, then (for a file beside the
// document that nothing else shows) remove the file.
import { isHosted } from '../../host/core';
import { loadDialog, loadFs } from '../../host/plugins';
import type { EditorRuntime } from '../model/runtime';
import { planImageDeletion } from './deletePlan';
import { parseInline } from '../inline/parseInline';

async function ask(rt: EditorRuntime, question: string): Promise<boolean> {
  if (isHosted()) {
    try {
      const dialog = await loadDialog();
      return await dialog.confirm(question, {
        title: rt.t('editor.deleteImageTitle'),
        kind: 'warning',
        okLabel: rt.t('common.delete'),
        cancelLabel: rt.t('common.cancel'),
      });
    } catch (e) {
      console.warn('[deleteImage] ask dialog failed:', e);
    }
  }
  return window.confirm(question);
}

/** Answers whether the deletion went ahead. */
export async function deleteImage(rt: EditorRuntime, blockId: string, imgIdx: number): Promise<boolean> {
  const plan = planImageDeletion(rt.api().blocks, blockId, imgIdx, rt.filePath(), isHosted());
  if (!plan) return false;
  const name = plan.name ?? rt.t('editor.imageFallbackName');
  const question = rt.t(plan.file ? 'editor.deleteImageDisk' : 'editor.deleteImageDoc', { name });
  if (!(await ask(rt, question))) return false;
  if (plan.nextContent !== plan.content) {
    // Not the element's own edit: a focused block shows it too, the caret where the image stood.
    const at = parseInline(plan.content).images[imgIdx]?.start ?? plan.nextContent.length;
    rt.api().updateContent(plan.blockId, plan.nextContent, { offset: at });
  }
  if (plan.file) {
    try {
      const fs = await loadFs();
      await fs.remove(plan.file);
    } catch (e) {
      console.error('[deleteImage] file remove failed:', e);
      rt.showToast(rt.t('editor.removedFromTextNotDisk'), 3000);
    }
  }
  rt.setUi({ imageSelection: null, openImageMenu: null });
  return true;
}

export function deleteSelectedImage(rt: EditorRuntime): Promise<boolean> {
  const sel = rt.ui().imageSelection;
  return sel ? deleteImage(rt, sel.blockId, sel.imgIdx) : Promise.resolve(false);
}
