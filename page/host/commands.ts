// The application's own native commands, typed: names, arguments and answers.
// Plug-in clients (dialog, fs, ...) live in their own modules.
import { invoke } from './core';

export interface FileEntry {
  name: string;
  path: string;
  is_dir: boolean;
  is_image: boolean;
}

export interface EditorStateReport {
  filePath?: string;
  markdown: string;
  selectionText?: string;
  selectionBlockType?: string;
  selectionStartLine?: number;
  selectionEndLine?: number;
  selectionLineCount?: number;
  workspaceFolder?: string;
}

/** A report as sent: the whole markdown, or what changed since the report of `baseRevision`. */
export type EditorStateUpdate = Omit<EditorStateReport, 'markdown'> & { revision: number } & (
    { markdown: string } | { baseRevision: number; editFrom: number; editTo: number; editText: string }
  );

/** The document as read: its text (bytes that are not UTF-8 read as U+FFFD), the file's version, and whether it was UTF-8. */
export interface DocumentRead {
  text: string;
  version: string;
  utf8: boolean;
}

/**
 * A document save as sent: the whole text, or what changed since the save of `baseRevision`.
 * `expectedVersion` is the version of the file it replaces; absent or null: the file must not exist.
 * The answer is the version the save wrote.
 */
export type DocumentSave = { path: string; revision: number; expectedVersion?: string | null } & (
  { text: string } | { baseRevision: number; editFrom: number; editTo: number; editText: string }
);

/** The host's refusal of a save over another version of the file (or over a file it was to create). */
export const FILE_CHANGED_ERROR = 'the file changed on disk: read it again';
/** The host's refusal to read a file holding NUL bytes. */
export const NOT_TEXT_FILE_ERROR = 'not a text file: it holds NUL bytes';

export interface PtyStartArgs {
  cwd: string;
  shell: string;
  cols: number;
  rows: number;
  claudeArgs?: string[];
  env?: Record<string, string>;
}

export const commands = {
  listMdFiles: (dir: string) => invoke<FileEntry[]>('list_md_files', { dir }),
  parentDir: (path: string) => invoke<string | null>('parent_dir', { path }),
  listDrives: () => invoke<string[]>('list_drives'),
  getDefaultCwd: () => invoke<string>('get_default_cwd'),
  renameFile: (oldPath: string, newPath: string) => invoke<null>('rename_file', { oldPath, newPath }),
  openUrl: (url: string) => invoke<null>('open_url', { url }),
  fileMtime: (path: string) => invoke<number>('file_mtime', { path }),
  // Makes the document folder's "attachments"; a link or a non-folder there is named, not used.
  prepareAttachmentsFolder: (folder: string) => invoke<'link' | 'notFolder' | null>('prepare_attachments_folder', { folder }),
  /** The version of the file at path now; null when nothing is there. */
  documentVersion: (path: string) => invoke<string | null>('document_version', { path }),
  readDocument: (path: string, revision: number) => invoke<DocumentRead>('read_document', { path, revision }),
  writeDocument: (save: DocumentSave) => invoke<string>('write_document', { ...save }),
  /** The text an interrupted save of path was writing; null when there is none. */
  documentRecovery: (path: string) => invoke<string | null>('document_recovery', { path }),
  discardDocumentRecovery: (path: string) => invoke<null>('discard_document_recovery', { path }),
  takeInitialFile: () => invoke<string | null>('take_initial_file'),
  supportSend: (email: string, message: string) => invoke<null>('support_send', { email, message }),
  ptyStart: (args: PtyStartArgs) => invoke<null>('pty_start', { ...args }),
  ptyWrite: (data: string) => invoke<null>('pty_write', { data }),
  ptyResize: (cols: number, rows: number) => invoke<null>('pty_resize', { cols, rows }),
  ptyKill: () => invoke<null>('pty_kill'),
  // The emulator has parsed this many more UTF-16 code units of the output.
  ptyAck: (count: number) => invoke<null>('pty_ack', { count }),
  // The file name of the login shell that the default tool runs ("bash").
  ptyDefaultShell: () => invoke<string>('pty_default_shell'),
  ideSystemPrompt: () => invoke<string>('ide_system_prompt'),
  ideMcpConfigPath: () => invoke<string>('ide_mcp_config_path'),
  ideEnv: () => invoke<Record<string, string>>('ide_env'),
  ideUpdateState: (state: EditorStateUpdate) => invoke<null>('ide_update_state', { ...state }),
};
