// The thin React side of the document file: one DocumentFile for the life of
// the page, its state forwarded, the store's blocks handed over on every render.
import { useMemo, useRef, useSyncExternalStore } from 'react';
import type { Block } from '../editor/model/block';
import type { DocumentSource } from '../editor/markdown/documentSource';
import { useT } from '../i18n';
import { DocumentFile, type DocumentFileHooks, type DocumentFileState, type DocumentPort } from './documentFile';
import { askRestoreInterrupted } from './interruptedSaveQuestion';
import { askDiscardEdits, askSaveUntitled } from './leaveQuestion';
import { askOutsideChange } from './outsideChangeQuestion';

export interface DocumentFileApi {
  path: string | null;
  folder: string | null;
  setFolder(folder: string | null): void;
  openFile(): Promise<void>;
  openPath(path: string): Promise<void>;
  newFile(): Promise<string | null>;
  renameFile(name: string): Promise<boolean>;
  saveFile(): Promise<void>;
  saveAs(): Promise<void>;
  autoSave(): Promise<boolean>;
  reloadIfChanged(): Promise<boolean>;
  saveImageBlob(blob: Blob): Promise<string | null>;
}

export interface DocumentFileExtras {
  onRenamed?(oldPath: string, newPath: string): void;
}

export function useDocumentFile(
  blocks: Block[],
  source: DocumentSource | null,
  port: Required<DocumentPort>,
  extras: DocumentFileExtras = {},
): DocumentFileApi & { file: DocumentFile; state: DocumentFileState } {
  const t = useT();
  const latest = useRef({ t, port, extras });
  latest.current = { t, port, extras };
  const fileRef = useRef<DocumentFile | null>(null);
  if (fileRef.current === null) {
    const hooks: DocumentFileHooks = {
      confirmDiscard: () => {
        const tr = latest.current.t;
        return askDiscardEdits({
          message: tr('file.unsavedMessage'),
          title: tr('file.unsavedTitle'),
          stay: tr('file.stay'),
          discard: tr('file.discardEdits'),
        });
      },
      askOutsideChange: () => {
        const tr = latest.current.t;
        return askOutsideChange({
          message: tr('file.changedOutsideMessage'),
          title: tr('file.changedOutsideTitle'),
          saveAs: tr('file.saveMineAs'),
          load: tr('file.loadTheirs'),
          keep: tr('file.keepMine'),
        });
      },
      askRestoreInterrupted: () => {
        const tr = latest.current.t;
        return askRestoreInterrupted({
          message: tr('file.interruptedMessage'),
          title: tr('file.interruptedTitle'),
          restore: tr('file.restoreSaved'),
          discard: tr('file.discardSaved'),
        });
      },
      askSaveUntitled: () => {
        const tr = latest.current.t;
        return askSaveUntitled({
          message: tr('file.untitledMessage'),
          title: tr('file.untitledTitle'),
          save: tr('file.saveEllipsis'),
          discard: tr('file.discard'),
          stay: tr('common.cancel'),
        });
      },
      promptName: (defaultName) => window.prompt(latest.current.t('file.filenamePrompt'), defaultName),
      onRenamed: (oldPath, newPath) => latest.current.extras.onRenamed?.(oldPath, newPath),
    };
    fileRef.current = new DocumentFile(
      {
        replaceAll: (list, keepCaret, source) => latest.current.port.replaceAll(list, keepCaret, source),
        stepTo: (list, keepCaret, source) => latest.current.port.stepTo(list, keepCaret, source),
        adoptSource: (source) => latest.current.port.adoptSource(source),
      },
      blocks,
      hooks,
    );
  }
  const file = fileRef.current;
  file.setBlocks(blocks, source);
  const state = useSyncExternalStore(file.subscribe, file.getState);
  return useMemo(
    () => ({
      file,
      path: state.path,
      folder: state.folder,
      state,
      setFolder: file.setFolder,
      openFile: file.openFile,
      openPath: file.openPath,
      newFile: file.newFile,
      renameFile: file.renameFile,
      saveFile: file.saveFile,
      saveAs: file.saveAs,
      autoSave: file.autoSave,
      reloadIfChanged: file.reloadIfChanged,
      saveImageBlob: file.saveImageBlob,
    }),
    [file, state],
  );
}
