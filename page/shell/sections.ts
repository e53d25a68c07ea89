// The frame's seams. The frame (App) imports no section: page/main.tsx hands it
// one hook per section and the editor components, and the frame places what
// they return into its regions. Each hook is called once per render of App, in
// the order workspace, agent, terminal, and must be the same function for the
// life of the page (they are hooks).
import type { ComponentType, ReactNode, Ref } from 'react';
import type { Block } from '../editor/model/block';
import type { EditorHandle, EditorProps } from '../editor/Editor';
import type { DocumentSource } from '../editor/markdown/documentSource';
import type { DocumentStoreApi } from '../editor/model/useDocumentStore';

/** The file operations the frame calls (title bar, shortcuts, editor). */
export interface FrameFileApi {
  /** Absolute path of the open document, or null while it was never saved. */
  path: string | null;
  /** The workspace folder, or null. */
  folder: string | null;
  openFile(): Promise<void>;
  saveFile(): Promise<void>;
  saveAs(): Promise<void>;
  /** Creates and opens a new document; answers its path (null when none). */
  newFile(): Promise<string | null>;
  /** Stores one image next to the document; answers its relative path or null, rejects with AttachmentsRefused. */
  saveImageBlob(blob: Blob): Promise<string | null>;
}

/** The editor's imperative handle as far as the frame and sections use it. */
export type EditorHandleLike = EditorHandle;

/** What every section hook is given. */
export interface FrameContext {
  store: DocumentStoreApi;
  /** The block editor's handle (null while markdown mode or an image tab shows). */
  editor: { readonly current: EditorHandleLike | null };
  /** Bumps the sidebar's refresh key (after a new file or a rename). */
  refreshSidebar(): void;
  refreshKey: number;
  sidebarOpen: boolean;
  hideSidebar(): void;
}

export interface WorkspaceSection {
  file: FrameFileApi;
  /** `newFile`, then a sidebar refresh when it created one (title bar, sidebar, Ctrl+N). */
  createNewFile(): void;
  /** The sidebar cell's content, rendered only while the sidebar is shown. */
  sidebar: ReactNode;
  /** The tab bar at the top of the document area. */
  tabbar: ReactNode;
  /** The document title; null while an image tab is active. */
  documentTitle: ReactNode;
  /** When an image tab is active, its viewer replaces the document area. */
  imageViewer: ReactNode | null;
  /**
   * True until the start-up restore has decided which document opens: the
   * frame shows nothing editable meanwhile, so no key lands in a document that
   * is about to be replaced. Absent means false.
   */
  restoring?: boolean;
  /** Text for the status bar's status slot (e.g. a failed save), or undefined. */
  status?: string;
  /** Window focus: reload the document when it changed on disk. */
  onWindowFocus(): void;
}
export type UseWorkspaceSection = (ctx: FrameContext) => WorkspaceSection;

/** Stable controls of the terminal, usable before it is mounted. */
export interface TerminalControls {
  /** Marks the terminal started and shows it. */
  start(): void;
  /** Writes text to the running session (queued until it is ready). */
  sendText(text: string): void;
  /**
   * Shows the terminal and types a prompt into its agent once the agent reads;
   * where the panel runs a shell, the default agent is started for it.
   */
  sendPrompt(text: string): void;
}

export interface AgentSection {
  /** The agent selection's text, offered to the terminal. */
  selectionText: string | null;
  /** The selection popup, rendered after the status bar. */
  popup: ReactNode | null;
  /** Window focus: report the editor state. */
  onWindowFocus(): void;
}
export type UseAgentSection = (ctx: FrameContext & { file: FrameFileApi; terminal: TerminalControls }) => AgentSection;

export interface TerminalSection {
  started: boolean;
  visible: boolean;
  /** Ctrl+Backquote: marks started and toggles whether the panel is shown. */
  toggle(): void;
  controls: TerminalControls;
  /** The last of the title bar's right extras. */
  titlebarMenu: ReactNode;
  /** The panel, mounted from the first start on (null before). */
  panel: ReactNode | null;
  /** The minimised bar while started and hidden. */
  minbar: ReactNode | null;
  /** Window focus: give the terminal the keyboard when it should have it. */
  onWindowFocus(): void;
  /** The keyboard focus is inside the panel: its keys belong to the program there. */
  hasFocus(): boolean;
}
export type UseTerminalSection = (
  ctx: FrameContext & { filePath: string | null; selectionText: string | null },
) => TerminalSection;

export type { EditorProps };

export interface MarkdownEditorProps {
  blocks: Block[];
  source: DocumentSource | null;
  /** The text read anew: its blocks and their reading. */
  onChange(list: Block[], source: DocumentSource): void;
}

/** Everything page/main.tsx composes into the frame. */
export interface FrameSections {
  useWorkspace: UseWorkspaceSection;
  useAgent: UseAgentSection;
  useTerminal: UseTerminalSection;
  Editor: ComponentType<EditorProps & { ref?: Ref<EditorHandleLike> }>;
  MarkdownEditor: ComponentType<MarkdownEditorProps>;
}
