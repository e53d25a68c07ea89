// What the editor's handlers (keys, input, clicks, paste, drag, images, overlays)
// are given: the current store and inputs, the editor's state with its setters,
// and its helpers. One object for the editor's life; every getter reads the
// latest render, so a handler made once never works on stale values.
import type { Translator } from '../../i18n';
import type { Block } from './block';
import type { DocumentStoreApi } from './useDocumentStore';
import type { EditorUiState } from './editorState';

export type UiUpdate = Partial<EditorUiState> | ((state: EditorUiState) => Partial<EditorUiState>);

export interface EditorRuntime {
  api(): DocumentStoreApi;
  /** The block of that id in the shown list, found without walking the document. */
  block(id: string): Block | null;
  filePath(): string | null;
  saveImageBlob(): ((blob: Blob) => Promise<string | null>) | undefined;
  resolveImageSrc(src: string): string;
  t: Translator;
  ui(): EditorUiState;
  setUi(update: UiUpdate): void;
  showToast(text: string, ms?: number): void;
  /** The ".editor__inner" element, once mounted. */
  inner(): HTMLElement | null;
  /** Element references of the overlays (the drop line, the image overlay). */
  refs: {
    dropLine: HTMLDivElement | null;
    imageOverlay: HTMLDivElement | null;
    draggedImage: { blockId: string; imgIdx: number } | null;
  };
  insertAtCaret(text: string): boolean;
}
