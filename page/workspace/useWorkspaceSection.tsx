// The workspace section of the frame: the open tabs, the sidebar's folder and
// callbacks, the restore at start, the hand-over from a second start, and the
// schedule of the document file (autosave, reload poll, unload, close).
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { baseName, folderOf } from '../shared/paths';
import type { Block } from '../editor/model/block';
import type { DocumentSource } from '../editor/markdown/documentSource';
import { focusedCaret } from '../editor/surface/caret';
import { sidebarImageMarkup } from '../shared/imagePaths';
import { commands } from '../host/commands';
import { invoke, isHosted, listen } from '../host/core';
import { useT } from '../i18n';
import type { FrameContext, WorkspaceSection } from '../shell/sections';
import { RELOAD_POLL_MS, type CloseAnswer, type DocumentFileState } from './documentFile';
import type { Translator } from '../i18n/types';
import { DocumentTitle } from './DocumentTitle';
import { ImageViewer } from './ImageViewer';
import { Sidebar } from './Sidebar';
import { Tabbar } from './Tabbar';
import {
  activeTab,
  closeTabAt,
  findTab,
  kindOf,
  parseStoredIndex,
  parseStoredTabs,
  renameTab,
  showTab,
  type OpenTab,
  type TabsState,
} from './tabs';
import { useDocumentFile } from './useDocumentFile';
import { pickFolder } from './pickFolder';

export const CLOSE_REQUEST_EVENT = 'window:close-requested';
export const CLOSE_ANSWER_EVENT = 'window:close-answer';

function readStorage(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

function writeStorage(key: string, value: string | null): void {
  try {
    if (value === null) localStorage.removeItem(key);
    else localStorage.setItem(key, value);
  } catch {
    // A full or refused storage loses only the remembered places.
  }
}

function readTabs(): TabsState {
  return { tabs: parseStoredTabs(readStorage('openTabs')), activeIdx: parseStoredIndex(readStorage('activeTabIdx')) };
}

// The status bar's note about the document's file, the most pressing first.
function statusOf(state: DocumentFileState, t: Translator): string | undefined {
  if (state.saveFailed) return t('file.saveFailed', { reason: state.saveError ?? '' });
  if (state.gone) return t('file.gone');
  const notice = state.notice;
  if (!notice) return undefined;
  if (notice.kind === 'notText') return t('file.notText', { name: baseName(notice.path) });
  if (notice.kind === 'notUtf8') return notice.path === state.path ? t('file.notUtf8') : undefined;
  return t(notice.kind === 'merged' ? 'file.merged' : 'file.overlapped');
}

export function useWorkspaceSection(ctx: FrameContext): WorkspaceSection {
  const t = useT();
  const [tabsState, setTabsState] = useState<TabsState>(readTabs);
  const [restoring, setRestoring] = useState(isHosted);
  const tabsRef = useRef(tabsState);
  // Every change goes through here, so async operations see the latest tabs.
  const updateTabs = useCallback((change: (s: TabsState) => TabsState) => {
    const next = change(tabsRef.current);
    if (next === tabsRef.current) return;
    tabsRef.current = next;
    setTabsState(next);
  }, []);

  const store = ctx.store;
  const replaceAll = (list: Block[], keepCaret: boolean, source: DocumentSource) =>
    store.replaceAll(list, keepCaret ? focusedCaret(store.blocks) : null, source);
  const stepTo = (list: Block[], keepCaret: boolean, source: DocumentSource) =>
    store.replaceAsStep(list, keepCaret ? focusedCaret(store.blocks) : null, source);
  const api = useDocumentFile(
    ctx.store.blocks,
    ctx.store.source,
    { replaceAll, stepTo, adoptSource: store.adoptSource },
    {
      onRenamed: (oldPath, newPath) => updateTabs((s) => renameTab(s, oldPath, newPath)),
    },
  );
  const { file } = api;
  const { path, folder } = api;
  const ctxRef = useRef(ctx);
  ctxRef.current = ctx;

  const openInTab = useCallback(
    async (p: string): Promise<void> => {
      const tab: OpenTab = { path: p, kind: kindOf(p) };
      if (tab.kind === 'image') {
        updateTabs((s) => showTab(s, tab));
        return;
      }
      file.setFolder(folderOf(p));
      if (file.path === p) {
        updateTabs((s) => showTab(s, tab));
        return;
      }
      // A file that cannot be opened gets no tab: tab, title and editor keep naming the open document.
      const outcome = await file.open(p);
      if (outcome === 'opened') updateTabs((s) => showTab(s, tab));
    },
    [file, updateTabs],
  );

  // After the user chose to stay on a document, its tab is the active one.
  const showDocumentTab = useCallback(() => {
    const p = file.path;
    if (p) updateTabs((s) => showTab(s, { path: p, kind: 'md' }));
  }, [file, updateTabs]);

  const selectTab = useCallback(
    async (i: number): Promise<void> => {
      const s = tabsRef.current;
      if (i === s.activeIdx || i < 0 || i >= s.tabs.length) return;
      const tab = s.tabs[i];
      if (tab.kind === 'md') {
        file.setFolder(folderOf(tab.path));
        if (file.path !== tab.path) {
          const outcome = await file.open(tab.path).catch(() => 'failed' as const);
          if (outcome === 'stayed') return showDocumentTab();
          if (outcome === 'dropped') return;
        }
      }
      updateTabs((now) => {
        const at = findTab(now.tabs, tab);
        return at >= 0 ? { ...now, activeIdx: at } : now;
      });
    },
    [file, updateTabs, showDocumentTab],
  );

  const closeTab = useCallback(
    async (i: number): Promise<void> => {
      const next = closeTabAt(tabsRef.current, i);
      if (next === tabsRef.current) return;
      updateTabs(() => next);
      const tab = activeTab(next);
      if (tab?.kind !== 'md') return;
      file.setFolder(folderOf(tab.path));
      if (file.path === tab.path) return;
      const outcome = await file.open(tab.path).catch(() => 'failed' as const);
      if (outcome === 'stayed') showDocumentTab();
    },
    [file, updateTabs, showDocumentTab],
  );

  const createNewFile = useCallback(() => {
    file
      .newFile()
      .then((made) => {
        if (made) ctxRef.current.refreshSidebar();
      })
      .catch((e) => console.error('[workspace] new file failed:', e));
  }, [file]);

  const insertSidebarImage = useCallback(
    (imagePath: string) => {
      const docPath = file.path;
      if (!docPath) return;
      ctxRef.current.editor.current?.insertText(sidebarImageMarkup(docPath, imagePath));
    },
    [file],
  );

  const renameFromTitle = useCallback(
    async (name: string): Promise<boolean> => {
      const ok = await file.renameFile(name);
      if (ok) ctxRef.current.refreshSidebar();
      return ok;
    },
    [file],
  );

  // Every way a path comes into the file leaves its tab active.
  useEffect(() => {
    if (path) updateTabs((s) => showTab(s, { path, kind: 'md' }));
  }, [path, updateTabs]);

  useEffect(() => {
    writeStorage('openTabs', JSON.stringify(tabsState.tabs));
    writeStorage('activeTabIdx', String(tabsState.activeIdx));
  }, [tabsState]);

  useEffect(() => {
    if (path) writeStorage('lastFile', path);
  }, [path]);

  useEffect(() => {
    if (folder) writeStorage('lastFolder', folder);
  }, [folder]);

  // The autosave schedule: every change of the block list or of the path.
  useEffect(() => {
    file.noteChange();
  }, [file, ctx.store.blocks, path]);

  useEffect(() => {
    if (!isHosted() || !path) return;
    const timer = setInterval(() => void file.reloadIfChanged().catch(() => {}), RELOAD_POLL_MS);
    return () => clearInterval(timer);
  }, [file, path]);

  useEffect(() => {
    const onUnload = () => file.flushOnUnload();
    window.addEventListener('beforeunload', onUnload);
    return () => window.removeEventListener('beforeunload', onUnload);
  }, [file]);

  // Page-lifetime subscriptions and the restore, once.
  const started = useRef(false);
  useEffect(() => {
    if (started.current || !isHosted()) return;
    started.current = true;
    const unlisteners: Promise<() => void>[] = [];
    unlisteners.push(
      listen<unknown>('open-file', (e) => {
        if (typeof e.payload !== 'string' || !e.payload) return;
        file.setFolder(folderOf(e.payload));
        openInTab(e.payload).catch(() => {});
      }),
    );
    unlisteners.push(
      listen<unknown>(CLOSE_REQUEST_EVENT, () => {
        void file.answerCloseRequest((answer: CloseAnswer) => {
          invoke('plugin:event|emit', { event: CLOSE_ANSWER_EVENT, payload: answer }).catch((e) =>
            console.error('[workspace] close answer failed:', e),
          );
        });
      }),
    );
    for (const u of unlisteners) u.catch((e) => console.error('[workspace] listen failed:', e));
    void restoreOnStart().finally(() => setRestoring(false));

    async function restoreOnStart() {
      if (file.folder || file.path) return;
      const lastFolder = readStorage('lastFolder');
      if (lastFolder) file.setFolder(lastFolder);
      else
        try {
          file.setFolder(await commands.getDefaultCwd());
        } catch {
          // No folder: the sidebar asks the user to open one.
        }
      try {
        const initial = await commands.takeInitialFile();
        if (initial) {
          file.setFolder(folderOf(initial));
          await openInTab(initial);
          return;
        }
      } catch {
        // Go on with the stored tabs.
      }
      const stored = tabsRef.current;
      const tab = activeTab(stored);
      if (stored.tabs.length > 0 && tab) {
        if (tab.kind === 'md') {
          file.setFolder(folderOf(tab.path));
          try {
            await file.open(tab.path);
          } catch {
            await closeTab(stored.activeIdx);
          }
        }
        return;
      }
      const last = readStorage('lastFile');
      if (!last) return;
      file.setFolder(folderOf(last));
      try {
        const outcome = await file.open(last);
        if (outcome === 'opened') updateTabs(() => ({ tabs: [{ path: last, kind: 'md' }], activeIdx: 0 }));
      } catch {
        writeStorage('lastFile', null);
      }
    }
    // The subscriptions live as long as the page.
  }, [file, openInTab, closeTab, updateTabs]);

  const active = activeTab(tabsState);
  const sidebarFolder = folder ?? (path ? folderOf(path) : null);

  const sidebar = useMemo(
    () => (
      <Sidebar
        folder={sidebarFolder}
        currentFile={path}
        refreshKey={ctx.refreshKey}
        onOpenFile={(p) => void openInTab(p).catch(() => {})}
        onChangeFolder={file.setFolder}
        onPickFolder={() =>
          void pickFolder()
            .then((chosen) => chosen && file.setFolder(chosen))
            .catch((e) => console.error('[workspace] folder dialog failed:', e))
        }
        onNewFile={createNewFile}
        onInsertImage={insertSidebarImage}
        onClose={ctx.hideSidebar}
      />
    ),
    [sidebarFolder, path, ctx.refreshKey, ctx.hideSidebar, openInTab, file, createNewFile, insertSidebarImage],
  );

  const tabbar = useMemo(
    () => (
      <Tabbar
        tabs={tabsState.tabs}
        activeIdx={tabsState.activeIdx}
        onSelect={(i) => void selectTab(i)}
        onClose={(i) => void closeTab(i)}
        gonePath={api.state.gone ? path : null}
      />
    ),
    [tabsState, selectTab, closeTab, api.state.gone, path],
  );

  const imageViewer = active?.kind === 'image' ? <ImageViewer path={active.path} /> : null;
  const documentTitle =
    active?.kind === 'image' ? null : <DocumentTitle path={path} gone={api.state.gone} onRename={renameFromTitle} />;

  return {
    file: api,
    createNewFile,
    sidebar,
    tabbar,
    documentTitle,
    imageViewer,
    restoring,
    status: statusOf(api.state, t),
    onWindowFocus: () => {
      if (isHosted()) void file.reloadIfChanged().catch(() => {});
    },
  };
}
