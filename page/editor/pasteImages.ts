// Where a paste hands its image files: the editor's image insertion, filled in
// by the images module (stored beside the document, inserted at the caret).
import type { DropTarget } from './editorState';
import type { EditorRuntime } from './runtime';

export type InsertImages = (rt: EditorRuntime, files: File[], target: DropTarget | null) => Promise<void>;

export const imageInsertSlot: { insertImages: InsertImages | null } = { insertImages: null };

/** The image files of a clipboard's items, in order. */
export function imageFilesOf(items: DataTransferItemList | null | undefined): File[] {
  const files: File[] = [];
  if (!items) return files;
  for (const item of Array.from(items)) {
    if (item.kind !== 'file' || !item.type.startsWith('image/')) continue;
    const file = item.getAsFile();
    if (file) files.push(file);
  }
  return files;
}
