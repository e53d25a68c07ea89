// For the frame's tests, a small workspace section: one document, opened,
// saved and created through the dialog and file plug-ins on the real disk.
// No sidebar, tabs, autosave or reload.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { commands } from '../../host/commands';
import { isHosted } from '../../host/core';
import { loadDialog, loadFs } from '../../host/plugins';
import { markdownToBlocks } from '../../editor/markdown/markdownReader';
import { blocksToMarkdown } from '../../editor/markdown/markdownWriter';
import { folderOf } from '../../shared/paths';
import type { FrameContext, FrameFileApi, WorkspaceSection } from '../sections';

const MARKDOWN_FILTER = [{ name: 'Markdown', extensions: ['md', 'markdown'] }];

/** "untitled.md", else the first "untitled-N.md" that does not exist yet. */
export async function freeUntitledPath(folder: string, exists: (p: string) => Promise<boolean>): Promise<string> {
  const sep = folder.includes('\\') && !folder.includes('/') ? '\\' : '/';
  const base = folder.endsWith(sep) ? folder : folder + sep;
  for (let n = 0; ; n++) {
    const candidate = `${base}untitled${n === 0 ? '' : `-${n}`}.md`;
    if (!(await exists(candidate))) return candidate;
  }
}

export function useInterimWorkspace(ctx: FrameContext): WorkspaceSection {
  const { store, refreshSidebar } = ctx;
  const [path, setPath] = useState<string | null>(null);
  const [status, setStatus] = useState<string | undefined>(undefined);
  const latest = useRef({ blocks: store.blocks, path });
  latest.current = { blocks: store.blocks, path };
  const replaceAll = store.replaceAll;

  const report = useCallback((name: string, e: unknown) => {
    console.error(`[${name}] failed:`, e);
    setStatus(String(e));
  }, []);

  const openPath = useCallback(
    async (target: string) => {
      const fs = await loadFs();
      const text = await fs.readTextFile(target);
      replaceAll(markdownToBlocks(text));
      setPath(target);
      setStatus(undefined);
    },
    [replaceAll],
  );

  const writeTo = useCallback(async (target: string) => {
    const fs = await loadFs();
    await fs.writeTextFile(target, blocksToMarkdown(latest.current.blocks));
    setPath(target);
    setStatus(undefined);
  }, []);

  const askSavePath = useCallback(async (suggested: string | null) => {
    const dialog = await loadDialog();
    return dialog.save({ defaultPath: suggested ?? 'untitled.md', filters: MARKDOWN_FILTER });
  }, []);

  const file = useMemo<FrameFileApi>(
    () => ({
      path,
      folder: null,
      openFile: async () => {
        if (!isHosted()) return;
        try {
          // Nothing the user wrote is left behind unsaved.
          if (latest.current.path) await writeTo(latest.current.path);
          const dialog = await loadDialog();
          const chosen = await dialog.open({ filters: MARKDOWN_FILTER });
          if (typeof chosen === 'string') await openPath(chosen);
        } catch (e) {
          report('openFile', e);
        }
      },
      saveFile: async () => {
        if (!isHosted()) return;
        try {
          const target = latest.current.path ?? (await askSavePath(null));
          if (target) await writeTo(target);
        } catch (e) {
          report('saveFile', e);
        }
      },
      saveAs: async () => {
        if (!isHosted()) return;
        try {
          const target = await askSavePath(latest.current.path);
          if (target) await writeTo(target);
        } catch (e) {
          report('saveAs', e);
        }
      },
      newFile: async () => {
        if (!isHosted()) return null;
        try {
          const current = latest.current.path;
          if (current) await writeTo(current);
          const fs = await loadFs();
          const target = current ? await freeUntitledPath(folderOf(current), fs.exists) : await askSavePath(null);
          if (!target) return null;
          await fs.writeTextFile(target, '', { createNew: true });
          await openPath(target);
          return target;
        } catch (e) {
          report('newFile', e);
          return null;
        }
      },
      saveImageBlob: async () => null,
    }),
    [path, writeTo, openPath, askSavePath, report],
  );

  // The file named on the command line opens at start.
  useEffect(() => {
    if (!isHosted()) return;
    commands
      .takeInitialFile()
      .then((initial) => (initial ? openPath(initial) : undefined))
      .catch((e) => report('takeInitialFile', e));
  }, [openPath, report]);

  const createNewFile = useCallback(() => {
    file
      .newFile()
      .then((created) => created && refreshSidebar())
      .catch((e) => report('newFile', e));
  }, [file, refreshSidebar, report]);

  return {
    file,
    createNewFile,
    sidebar: null,
    tabbar: null,
    documentTitle: null,
    imageViewer: null,
    status,
    onWindowFocus: () => {},
  };
}
