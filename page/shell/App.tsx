// The application frame: title bar, main row (sidebar and document area),
// terminal, status bar. It places what the sections hand it and owns the layout.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { FileCode, LayoutList, Maximize2, MessageSquare, Minimize2, PanelLeft } from 'lucide-react';
import { isHosted } from '../host/core';
import { useT } from '../i18n';
import { useDocumentStore } from '../editor/model/useDocumentStore';
import { useDragRegionDoublePress } from './dragRegion';
import { EditorErrorBoundary } from './EditorErrorBoundary';
import { rootClasses, sidebarWidthAt, terminalHeightAt } from './layout';
import type { EditorHandleLike, FrameContext, FrameSections, TerminalControls, TerminalSection } from './sections';
import { useGlobalShortcuts } from './shortcuts';
import { Statusbar } from './Statusbar';
import { sendSupport, SupportDialog } from './SupportDialog';
import { Titlebar } from './Titlebar';
import { useDrag } from './useDrag';
import { useLayout } from './useLayout';
import './app.css';

// The frame starts operations and does not wait for them; their failures are their own.
function start(op: () => Promise<unknown> | void, name: string): void {
  try {
    Promise.resolve(op()).catch((e) => console.error(`[${name}] failed:`, e));
  } catch (e) {
    console.error(`[${name}] failed:`, e);
  }
}

export function App({ sections }: { sections: FrameSections }) {
  const { useWorkspace, useAgent, useTerminal, Editor, MarkdownEditor } = sections;
  const t = useT();
  const store = useDocumentStore();
  const layout = useLayout();
  const { sidebarOpen, setSidebarOpen, markdownMode, setMarkdownMode, fullWidth, setFullWidth } = layout;
  const [supportOpen, setSupportOpen] = useState(false);
  const [refreshKey, setRefreshKey] = useState(0);
  const editorRef = useRef<EditorHandleLike | null>(null);

  const refreshSidebar = useCallback(() => setRefreshKey((k) => k + 1), []);
  const hideSidebar = useCallback(() => setSidebarOpen(false), [setSidebarOpen]);
  const ctx: FrameContext = { store, editor: editorRef, refreshSidebar, refreshKey, sidebarOpen, hideSidebar };

  // The agent section is called before the terminal's; it reaches the
  // terminal's controls of the latest render through this stable forwarder.
  const terminalRef = useRef<TerminalSection | null>(null);
  const terminalControls = useMemo<TerminalControls>(
    () => ({
      start: () => terminalRef.current?.controls.start(),
      sendText: (text) => terminalRef.current?.controls.sendText(text),
      sendPrompt: (text) => terminalRef.current?.controls.sendPrompt(text),
    }),
    [],
  );

  const workspace = useWorkspace(ctx);
  const file = workspace.file;
  const agent = useAgent({ ...ctx, file, terminal: terminalControls });
  const terminal = useTerminal({ ...ctx, filePath: file.path, selectionText: agent.selectionText });
  useLayoutEffect(() => {
    terminalRef.current = terminal;
  });

  const sidebarDrag = useDrag('col-resize', (e) => layout.setSidebarWidth(sidebarWidthAt(e.clientX)));
  const terminalDrag = useDrag('row-resize', (e) => layout.setTerminalHeight(terminalHeightAt(e.clientY, window.innerHeight)));

  const closeSupport = useCallback(() => setSupportOpen(false), []);
  const toggleMarkdownMode = useCallback(() => setMarkdownMode((m) => !m), [setMarkdownMode]);

  const { createNewFile } = workspace;
  const { openFile, saveFile, saveAs } = file;
  const onOpen = useCallback(() => start(openFile, 'openFile'), [openFile]);
  const onSave = useCallback(() => start(saveFile, 'saveFile'), [saveFile]);
  const onSaveAs = useCallback(() => start(saveAs, 'saveAs'), [saveAs]);

  useGlobalShortcuts(
    {
      save: onSave,
      saveAs: onSaveAs,
      open: onOpen,
      newFile: createNewFile,
      toggleTerminal: () => terminal.toggle(),
      undo: () => store.undo(),
      redo: () => store.redo(),
      toggleMarkdownMode,
    },
    () => terminalRef.current?.hasFocus() ?? false,
  );

  // Window focus, inside the host: the agent reports, the file layer looks for
  // changes on disk, then the terminal takes the keyboard on the next turn.
  const focusTargets = useRef({ agent, workspace, terminal });
  useEffect(() => {
    focusTargets.current = { agent, workspace, terminal };
  });
  useEffect(() => {
    if (!isHosted()) return;
    const onFocus = () => {
      const { agent, workspace } = focusTargets.current;
      agent.onWindowFocus();
      workspace.onWindowFocus();
      setTimeout(() => focusTargets.current.terminal.onWindowFocus(), 0);
    };
    window.addEventListener('focus', onFocus);
    return () => window.removeEventListener('focus', onFocus);
  }, []);

  useDragRegionDoublePress();

  // The terminal starts in the document's folder, so it waits for the restore too.
  const restoring = workspace.restoring === true;
  const terminalMounted = terminal.started && !restoring;
  const terminalShown = terminalMounted && terminal.visible;
  const terminalCollapsed = terminalMounted && !terminal.visible;
  const className = rootClasses({ terminalShown, terminalCollapsed, sidebarOpen, fullWidth });

  // The frame renders again on every key; what its bars show is kept unless it changed.
  const sidebarToggle = useMemo(
    () => (
      <button
        type="button"
        className={sidebarOpen ? 'btn btn--icon btn--active' : 'btn btn--icon'}
        title={t('app.sidebar')}
        onClick={() => setSidebarOpen((o) => !o)}
      >
        <PanelLeft size={14} />
      </button>
    ),
    [sidebarOpen, setSidebarOpen, t],
  );
  const titlebarMenu = terminal.titlebarMenu;
  const rightExtras = useMemo(
    () => (
      <>
        <button type="button" className="btn btn--sm" title={t('app.writeSupport')} onClick={() => setSupportOpen(true)}>
          <MessageSquare size={13} />
          {t('common.support')}
        </button>
        <button
          type="button"
          className={fullWidth ? 'btn btn--sm btn--active' : 'btn btn--sm'}
          title={t(fullWidth ? 'app.narrowMode' : 'app.fullWidth')}
          onClick={() => setFullWidth((f) => !f)}
        >
          {fullWidth ? <Minimize2 size={13} /> : <Maximize2 size={13} />}
          {t(fullWidth ? 'app.narrow' : 'app.wider')}
        </button>
        <button
          type="button"
          className={markdownMode ? 'btn btn--sm btn--active' : 'btn btn--sm'}
          title={t(markdownMode ? 'app.toBlockMode' : 'app.toMarkdownMode')}
          onClick={toggleMarkdownMode}
        >
          {markdownMode ? <LayoutList size={13} /> : <FileCode size={13} />}
          {t(markdownMode ? 'app.blocks' : 'app.markdown')}
        </button>
        {titlebarMenu}
      </>
    ),
    [t, fullWidth, setFullWidth, markdownMode, toggleMarkdownMode, titlebarMenu],
  );

  const documentArea = workspace.imageViewer ?? (
    <>
      <div className="document-title-wrap">{workspace.documentTitle}</div>
      {markdownMode ? (
        <MarkdownEditor
          blocks={store.blocks}
          source={store.source}
          onChange={(list, source) => store.replaceAll(list, null, source)}
        />
      ) : (
        <EditorErrorBoundary
          texts={{
            title: t('app.editorFailed'),
            retry: t('app.tryAgain'),
            markdownHint: t('app.editorFailedMarkdown'),
          }}
          onMarkdownMode={() => setMarkdownMode(true)}
        >
          <Editor ref={editorRef} api={store} filePath={file.path} saveImageBlob={file.saveImageBlob} />
        </EditorErrorBoundary>
      )}
    </>
  );

  return (
    <div className={className}>
      <Titlebar
        path={file.path}
        onNew={createNewFile}
        onOpen={onOpen}
        onSave={onSave}
        onSaveAs={onSaveAs}
        leftExtras={sidebarToggle}
        rightExtras={rightExtras}
      />
      <div className="main-row">
        {sidebarOpen && (
          <>
            <div className="main-row__sidebar">{workspace.sidebar}</div>
            <div
              className={sidebarDrag.active ? 'sidebar-resizer sidebar-resizer--active' : 'sidebar-resizer'}
              onMouseDown={sidebarDrag.start}
            />
          </>
        )}
        <main className="shell">
          {workspace.tabbar}
          {!restoring && documentArea}
        </main>
      </div>
      {terminalMounted && (
        <>
          <div
            className={terminalDrag.active ? 'terminal-resizer terminal-resizer--active' : 'terminal-resizer'}
            style={terminal.visible ? undefined : { display: 'none' }}
            onMouseDown={terminalDrag.start}
          />
          {terminal.panel}
        </>
      )}
      {terminalCollapsed && terminal.minbar}
      <Statusbar count={store.blocks.length} path={file.path} status={workspace.status} />
      {agent.popup}
      <SupportDialog open={supportOpen} onClose={closeSupport} onSend={sendSupport} />
    </div>
  );
}
