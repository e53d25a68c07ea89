// The open document's file: opening, saving, the autosave, reloading a file
// changed on disk and storing images beside it. One instance per page; the
// React hook only creates it and forwards its state.
//
// What keeps the user's work:
// - a document is written only once its block list is no longer the one this
//   class last handed to replaceAll (opening or reloading never writes);
// - the document's writes go through one queue, so the text computed last is
//   the one that stays, and no reload check runs while one is queued;
// - before an automatic write the file's time is compared with the last one
//   seen, so a change made outside is read instead of overwritten;
// - every open carries a token: one that finishes after another began is dropped;
// - edits that could not be written are never replaced by an outside change
//   without the user's answer.
import type { Block } from '../editor/model/block';
import { readDocument, sourceOfWritten, type DocumentSource } from '../editor/markdown/documentSource';
import { contentText, documentEdit, isNoEdit, type DocumentContent } from '../editor/markdown/documentEdit';
import { documentText, type BlockDocument } from '../editor/markdown/documentWriter';
import { commands } from '../host/commands';
import { isHosted } from '../host/core';
import type { DialogFilter } from '../host/dialog';
import { loadDialog, loadFs } from '../host/plugins';
import { downloadText, pickFileInBrowser } from './browserFiles';
import { DocumentWrites } from './documentWrites';
import { attachmentExtension, convertToPng } from './images';
import { prepareAttachmentsFolder } from './attachmentsFolder';
import { AttachmentsRefused } from '../shared/attachmentsRefused';
import { attachmentBase, baseName, cleanFileName, folderPart, joinPath, separatorOf, timeStamp } from './paths';
import type { UntitledAnswer } from './leaveQuestion';
import { blocksSignature, EMPTY_SIGNATURE, isWholesaleReplacement, sameShape, sameSignature } from './signature';

function readingOf(text: string): Reading {
  const { blocks, source } = readDocument(text);
  return { text, list: blocks, source };
}

export const AUTOSAVE_DELAY_MS = 200;
export const RELOAD_POLL_MS = 1500;
export const MARKDOWN_FILTERS: DialogFilter[] = [{ name: 'Markdown', extensions: ['md', 'markdown', 'txt'] }];
const NEW_FILE_CANDIDATES = 1000;
const IMAGE_CANDIDATES = 1001;
// Documents whose reading is kept, so switching back to an unchanged one skips the parse.
const PARSES_KEPT = 8;

interface Reading {
  text: string;
  list: Block[];
  source: DocumentSource;
}

export interface DocumentPort {
  /** The store's replaceAll; `keepCaret`: the caret stays in the block at the same place. */
  replaceAll(list: Block[], keepCaret: boolean, source: DocumentSource): void;
  /** The text just written becomes the blocks' remembered source. */
  adoptSource?(source: DocumentSource): void;
}

export interface DocumentFileHooks {
  /** Asked when the edits could not be written before leaving: true leaves them behind. */
  confirmDiscard(): Promise<boolean>;
  /** Asked when the file changed outside while the edits could not be written. */
  askOutsideChange(): Promise<OutsideChangeAnswer>;
  /** Asked before leaving a never-saved document that holds text. */
  askSaveUntitled(): Promise<UntitledAnswer>;
  /** The browser's name prompt (outside the host). */
  promptName(defaultName: string): string | null;
  /** After a rename, before the new path is announced. */
  onRenamed?(oldPath: string, newPath: string): void;
  now?(): Date;
}

export interface DocumentFileState {
  path: string | null;
  folder: string | null;
  /** The last write of the document failed; cleared by the next one that succeeds. */
  saveFailed: boolean;
}

/** How an attempt to bring another document in ended. */
export type OpenOutcome = 'opened' | 'stayed' | 'dropped' | 'cancelled';

export type CloseAnswer = 'close' | 'stay' | 'asking';

/** Keep the edits, keep them and save them under another name, or take the file's text. */
export type OutsideChangeAnswer = 'keep' | 'saveAs' | 'load';

// 'conflict': the file changed outside while the edits could not be written;
// nothing was written or read in, the user is asked.
type WriteOutcome = 'written' | 'unchanged' | 'reloaded' | 'failed' | 'skipped' | 'conflict';

async function getMtime(path: string): Promise<number | null> {
  try {
    return await commands.fileMtime(path);
  } catch {
    return null;
  }
}

export class DocumentFile {
  private state: DocumentFileState = { path: null, folder: null, saveFailed: false };
  private listeners = new Set<() => void>();
  // The file's text as last read or written: after the autosave writes a block
  // list, that list, whose text is built only where it is asked for.
  private last: DocumentContent = '';
  private lastMtime: number | null = null;
  private blocks: Block[];
  private source: DocumentSource | null = null;
  private handed: Block[] | null = null;
  private discarded: Block[] | null = null;
  // Rises whenever another document (or another version of it) is brought in.
  private generation = 0;
  private openToken = 0;
  private writeQueue: Promise<unknown> = Promise.resolve();
  private writesQueued = 0;
  private writeSerial = 0;
  private signature = EMPTY_SIGNATURE;
  /** The list `signature` was taken of. */
  private signed: Block[] | null = null;
  private autosaveTimer: ReturnType<typeof setTimeout> | null = null;
  // The outside-change question on screen, until its answer has been carried out.
  private question: Promise<void> | null = null;
  /** The last reading of each recent path, by the text it was read from. */
  private parsed = new Map<string, Reading>();
  // The document's own reads and writes: after opening, only what changed crosses the bridge.
  private readonly writes = new DocumentWrites();

  constructor(
    private readonly doc: DocumentPort,
    initialBlocks: Block[],
    private readonly hooks: DocumentFileHooks,
  ) {
    this.blocks = initialBlocks;
  }

  // ---- state for React

  subscribe = (fn: () => void): (() => void) => {
    this.listeners.add(fn);
    return () => this.listeners.delete(fn);
  };

  getState = (): DocumentFileState => this.state;

  private set(change: Partial<DocumentFileState>): void {
    const next = { ...this.state, ...change };
    if (next.path === this.state.path && next.folder === this.state.folder && next.saveFailed === this.state.saveFailed) return;
    this.state = next;
    for (const fn of this.listeners) fn();
  }

  get path(): string | null {
    return this.state.path;
  }

  get folder(): string | null {
    return this.state.folder;
  }

  /** The store's current block list and its reading; called on every render. */
  setBlocks(blocks: Block[], source: DocumentSource | null): void {
    this.blocks = blocks;
    this.source = source;
  }

  private get document(): BlockDocument {
    return { blocks: this.blocks, source: this.source };
  }

  private get edited(): boolean {
    return this.blocks !== this.handed;
  }

  // The writer keeps the last list's text: the several reads of one autosave
  // and the agent's report of the same list write the document once.
  private markdown(): string {
    return documentText(this.document);
  }

  private get lastText(): string {
    return contentText(this.last);
  }

  private set lastText(text: string) {
    this.last = text;
  }

  // True when the list's text is the file's as last read or written; after a
  // write of a list, only the blocks that differ from it are written to tell.
  private matchesLast(doc: BlockDocument): boolean {
    if (typeof this.last === 'string') return documentText(doc) === this.last;
    if (doc.blocks === this.last.blocks && doc.source === this.last.source) return true;
    return isNoEdit(documentEdit(this.last, doc));
  }

  // Edits that the last write could not put into the file.
  private get unwritten(): boolean {
    return this.state.saveFailed && this.edited && !this.matchesLast(this.document);
  }

  // Brings a text in as the document at path: nothing is written.
  private adopt(path: string, text: string, mtime: number | null): void {
    const reload = path === this.state.path;
    const { list, source } = this.read(path, text, reload);
    this.handed = list;
    this.blocks = list;
    this.source = source;
    this.generation++;
    this.lastText = text;
    this.lastMtime = mtime;
    this.doc.replaceAll(list, reload, source);
    // A failure belonged to the text now replaced.
    this.set({ path, saveFailed: false });
  }

  // Lists are immutable, so the list read from the same text before serves
  // again when coming back to a document. Never for the open one: its blocks
  // grew from that list and share its ids, so a focused block would keep its
  // edited text on screen.
  private read(path: string, text: string, reload: boolean): Reading {
    const kept = this.parsed.get(path);
    this.parsed.delete(path);
    const reading = kept && kept.text === text && !reload ? kept : readingOf(text);
    this.parsed.set(path, reading);
    if (this.parsed.size > PARSES_KEPT) this.parsed.delete(this.parsed.keys().next().value!);
    return reading;
  }

  // ---- the write queue

  private enqueue<T>(job: () => Promise<T>): Promise<T> {
    this.writesQueued++;
    this.writeSerial++;
    const run = this.writeQueue.then(job);
    this.writeQueue = run.then(
      () => undefined,
      () => undefined,
    );
    return run.finally(() => {
      this.writesQueued--;
    });
  }

  private async writeDocument(path: string, content: DocumentContent): Promise<boolean> {
    try {
      await this.writes.write(path, content);
    } catch (e) {
      console.error('[documentFile] write failed:', e);
      // Whatever a failed write left behind is ours, not a change from outside.
      if (this.state.path === path) this.lastMtime = await getMtime(path);
      this.set({ saveFailed: true });
      return false;
    }
    if (this.state.path === path) {
      this.last = content;
      this.lastMtime = await getMtime(path);
      // The file now holds an edit: undoing back to the list first read must be written too.
      this.handed = null;
    }
    this.set({ saveFailed: false });
    return true;
  }

  // The automatic write and the flush before leaving: only an edited
  // document, only when its text differs from the file's, and a file changed
  // outside since the last read or write is read back instead.
  private async writeIfEdited(): Promise<WriteOutcome> {
    // The answer decides what is written, and where.
    if (this.question) await this.question;
    if (!isHosted() || !this.state.path || !this.edited) return 'skipped';
    const generation = this.generation;
    return this.enqueue(async () => {
      const path = this.state.path;
      if (!path || generation !== this.generation || !this.edited) return 'skipped';
      if (this.matchesLast(this.document)) return 'unchanged';
      const mtime = await getMtime(path);
      if (mtime !== null && mtime !== this.lastMtime) {
        const outside = await this.readQuietly(path);
        if (generation !== this.generation) return 'skipped';
        if (outside !== null && outside !== this.lastText) {
          if (this.unwritten) return 'conflict';
          this.adopt(path, outside, mtime);
          return 'reloaded';
        }
        if (outside !== null) this.lastMtime = mtime;
      }
      // Taken at the moment of writing: the newest edits go out.
      const doc = this.document;
      if (this.matchesLast(doc)) return 'unchanged';
      return (await this.writeDocument(path, doc)) ? 'written' : 'failed';
    });
  }

  // Through the document's reads: the version read is the one the next save replaces.
  private async readQuietly(path: string): Promise<string | null> {
    try {
      return (await this.writes.read(path)).text;
    } catch (e) {
      console.error('[documentFile] read failed:', e);
      return null;
    }
  }

  // A never-saved document has no file to fall back on: its text exists only here.
  private get untitledWithText(): boolean {
    return isHosted() && !this.state.path && this.markdown().trim() !== '';
  }

  // Save (through the save dialog), discard or stay; true when the document may be left.
  private async settleUntitled(): Promise<boolean> {
    const answer = await this.hooks.askSaveUntitled();
    if (answer === 'discard') {
      this.discarded = this.blocks;
      return true;
    }
    if (answer === 'stay') return false;
    try {
      return await this.save(false);
    } catch (e) {
      console.error('[documentFile] save before leaving failed:', e);
      return false;
    }
  }

  /**
   * Writes pending edits before another document comes in; when they cannot
   * be written, or there is no file yet, the user decides.
   */
  async prepareToLeave(): Promise<boolean> {
    if (this.untitledWithText) return this.settleUntitled();
    const outcome = await this.writeIfEdited();
    if (outcome !== 'failed' && outcome !== 'conflict') return true;
    const discard = await this.hooks.confirmDiscard();
    // Left on purpose: what is in the editor now is what the user gave up.
    if (discard) this.discarded = this.blocks;
    return discard;
  }

  /**
   * The window asks before it closes: the last write, then "close"; when it
   * fails, "asking" while the user decides, then "close" or "stay".
   */
  async answerCloseRequest(answer: (a: CloseAnswer) => void): Promise<void> {
    this.cancelAutosaveWait();
    if (this.untitledWithText) {
      answer('asking');
      return answer((await this.settleUntitled()) ? 'close' : 'stay');
    }
    // No time limit may close the window under the outside-change question.
    if (this.question) answer('asking');
    const outcome = await this.writeIfEdited();
    if (outcome !== 'failed' && outcome !== 'conflict') return answer('close');
    answer('asking');
    answer((await this.hooks.confirmDiscard()) ? 'close' : 'stay');
  }

  // ---- operations

  setFolder = (folder: string | null): void => {
    this.set({ folder });
  };

  openFile = async (): Promise<void> => {
    if (!isHosted()) {
      const picked = await pickFileInBrowser();
      if (!picked) return;
      this.adopt(picked.path, picked.text, null);
      return;
    }
    const token = ++this.openToken;
    if (!(await this.prepareToLeave()) || token !== this.openToken) return;
    const dialog = await loadDialog();
    const chosen = await dialog.open({ multiple: false, directory: false, filters: MARKDOWN_FILTERS });
    const path = Array.isArray(chosen) ? (chosen[0] ?? null) : chosen;
    if (!path || token !== this.openToken) return;
    await this.bringIn(path, token);
  };

  openPath = async (path: string): Promise<void> => {
    await this.open(path);
  };

  /** openPath with its outcome; rejects when the file cannot be read. */
  open = async (path: string): Promise<OpenOutcome> => {
    if (!isHosted()) return 'cancelled';
    const token = ++this.openToken;
    if (!(await this.prepareToLeave())) return 'stayed';
    if (token !== this.openToken) return 'dropped';
    return this.bringIn(path, token);
  };

  // The time is read before the text: a change in between shows as newer.
  private async bringIn(path: string, token: number): Promise<OpenOutcome> {
    const mtime = await getMtime(path);
    let text: string;
    try {
      ({ text } = await this.writes.read(path));
    } catch (e) {
      if (token !== this.openToken) return 'dropped';
      throw e;
    }
    if (token !== this.openToken) return 'dropped';
    // Edits made while the file was read go out before it replaces them.
    if (this.untitledWithText && this.blocks !== this.discarded) {
      if (!(await this.settleUntitled())) return 'stayed';
      if (token !== this.openToken) return 'dropped';
    } else if (this.edited && this.blocks !== this.discarded && this.state.path && !this.matchesLast(this.document)) {
      if (!(await this.prepareToLeave())) return 'stayed';
      if (token !== this.openToken) return 'dropped';
    }
    this.adopt(path, text, mtime);
    return 'opened';
  }

  pickFolder = async (): Promise<void> => {
    if (!isHosted()) return;
    const chosen = await (await loadDialog()).open({ directory: true, multiple: false });
    const folder = Array.isArray(chosen) ? (chosen[0] ?? null) : chosen;
    if (folder) this.setFolder(folder);
  };

  newFile = async (): Promise<string | null> => {
    if (!isHosted()) return null;
    const token = ++this.openToken;
    if (!(await this.prepareToLeave()) || token !== this.openToken) return null;
    const fs = await loadFs();
    const target = this.state.folder ?? (this.state.path ? folderPart(this.state.path) : null);
    let path: string | null;
    if (target === null) {
      path = await (await loadDialog()).save({ filters: MARKDOWN_FILTERS, defaultPath: 'untitled.md' });
      if (!path) return null;
      await fs.writeTextFile(path, '');
    } else {
      const sep = separatorOf(target);
      const base = target.endsWith(sep) ? target : target + sep;
      const names = Array.from({ length: NEW_FILE_CANDIDATES }, (_, n) => (n === 0 ? 'untitled.md' : `untitled-${n}.md`));
      path = await createExclusive(
        names.map((name) => base + name),
        (p) => fs.writeTextFile(p, '', { createNew: true }),
      );
      if (!path) return null;
    }
    if (token !== this.openToken) return null;
    this.adopt(path, '', await getMtime(path));
    return path;
  };

  renameFile = async (name: string): Promise<boolean> => {
    const oldPath = this.state.path;
    if (!isHosted() || !oldPath) return false;
    const clean = cleanFileName(name);
    if (!clean) return false;
    const newPath = folderPart(oldPath) + separatorOf(oldPath) + clean;
    if (newPath === oldPath) return false;
    // A write that fails here is retried by the next autosave, at the new path.
    await this.writeIfEdited();
    if (this.state.path !== oldPath) return false;
    // Queued like a write: no write or reload check sees the file half moved.
    return this.enqueue(async () => {
      try {
        await commands.renameFile(oldPath, newPath);
      } catch (e) {
        console.error('[documentFile] rename failed:', e);
        return false;
      }
      if (this.state.path !== oldPath) return true;
      this.lastMtime = await getMtime(newPath);
      this.hooks.onRenamed?.(oldPath, newPath);
      this.set({ path: newPath });
      return true;
    });
  };

  saveFile = async (): Promise<void> => {
    await this.save(false);
  };

  saveAs = async (): Promise<void> => {
    await this.save(true);
  };

  // True when the text was written (or downloaded).
  private async save(askForPath: boolean): Promise<boolean> {
    const text = this.markdown();
    const blocks = this.blocks;
    if (!isHosted()) {
      let name = this.state.path ?? 'document.md';
      if (askForPath) {
        const answer = this.hooks.promptName(name);
        if (!answer) return false;
        name = answer;
      }
      downloadText(text, name);
      this.set({ path: name });
      return true;
    }
    let path = askForPath ? null : this.state.path;
    if (!path) {
      const folder = this.state.folder;
      const name = this.state.path ? baseName(this.state.path) : 'document.md';
      const defaultPath = folder ? joinPath(folder, name) : (this.state.path ?? 'document.md');
      path = await (await loadDialog()).save({ filters: MARKDOWN_FILTERS, defaultPath });
      if (!path) return false;
    }
    const target = path;
    const generation = this.generation;
    const ok = await this.enqueue(async () => {
      if (generation !== this.generation) return false;
      const samePath = target === this.state.path;
      try {
        await this.writes.write(target, text);
      } catch (e) {
        if (samePath) this.lastMtime = await getMtime(target);
        this.set({ saveFailed: true });
        throw e;
      }
      this.lastText = text;
      this.lastMtime = await getMtime(target);
      this.handed = null;
      // Under a new name the text written is the file's as read.
      if (!samePath && this.blocks === blocks) {
        const source = sourceOfWritten(blocks, text);
        if (source) {
          this.source = source;
          this.doc.adoptSource?.(source);
        }
      }
      this.set({ path: target, saveFailed: false });
      return true;
    });
    if (!ok) console.error('[documentFile] save dropped: another document was opened meanwhile');
    return ok;
  }

  autoSave = async (): Promise<boolean> => {
    const outcome = await this.writeIfEdited();
    // The question need not wait for the next poll.
    if (outcome === 'conflict') void this.reloadIfChanged();
    return outcome === 'written';
  };

  reloadIfChanged = async (): Promise<boolean> => {
    const path = this.state.path;
    if (!isHosted() || !path || this.writesQueued > 0 || this.question) return false;
    const generation = this.generation;
    const serial = this.writeSerial;
    const token = this.openToken;
    const unchangedSince = () =>
      generation === this.generation && serial === this.writeSerial && token === this.openToken && this.writesQueued === 0;
    const mtime = await getMtime(path);
    if (mtime === null || mtime === this.lastMtime || !unchangedSince()) return false;
    const text = await this.readQuietly(path);
    if (text === null || !unchangedSince()) return false;
    if (text === this.lastText) {
      // Touched, not changed: keep the blocks, their undo history and the caret.
      this.lastMtime = mtime;
      return false;
    }
    if (this.unwritten) return this.askAboutOutsideChange(path, text, mtime);
    this.adopt(path, text, mtime);
    return true;
  };

  // Only one question at a time; writes and checks wait until its answer is carried out.
  private async askAboutOutsideChange(path: string, text: string, mtime: number): Promise<boolean> {
    if (this.question) return false;
    const generation = this.generation;
    const token = this.openToken;
    let loaded = false;
    const settle = async () => {
      const answer = await this.hooks.askOutsideChange();
      if (generation !== this.generation || token !== this.openToken || this.state.path !== path) return;
      if (answer === 'load') {
        this.adopt(path, text, mtime);
        loaded = true;
        return;
      }
      // Kept: this change of the file is known now, so it is not asked about again.
      this.lastText = text;
      this.lastMtime = mtime;
      if (answer === 'saveAs') await this.saveAs().catch((e) => console.error('[documentFile] save as failed:', e));
    };
    this.question = settle()
      .catch((e) => console.error('[documentFile] outside change question failed:', e))
      .finally(() => {
        this.question = null;
      });
    await this.question;
    return loaded;
  }

  saveImageBlob = async (blob: Blob): Promise<string | null> => {
    const path = this.state.path;
    if (!isHosted() || !path) return null;
    try {
      const fs = await loadFs();
      const sep = separatorOf(path);
      const folder = folderPart(path) + sep + 'attachments';
      await prepareAttachmentsFolder(folderPart(path));
      const base = attachmentBase(path);
      const stamp = timeStamp(this.hooks.now?.() ?? new Date());
      let ext = attachmentExtension(blob.type);
      let data = blob;
      if (ext === null) {
        data = await convertToPng(blob);
        ext = 'png';
      }
      const bytes = new Uint8Array(await data.arrayBuffer());
      const names = Array.from({ length: IMAGE_CANDIDATES }, (_, n) =>
        n === 0 ? `${base}-${stamp}.${ext}` : `${base}-${stamp}-${n}.${ext}`,
      );
      const made = await createExclusive(
        names.map((name) => folder + sep + name),
        (p) => fs.writeFile(p, bytes, { createNew: true }),
      );
      if (!made) throw new Error('every candidate name is taken');
      return 'attachments/' + baseName(made);
    } catch (e) {
      if (e instanceof AttachmentsRefused) throw e;
      console.error('[saveImageBlob] failed:', e);
      return null;
    }
  };

  // ---- the autosave schedule

  /** Every change of the block list or of the path. */
  noteChange(): void {
    this.cancelAutosaveWait();
    if (!isHosted() || !this.state.path) return;
    let structural = false;
    // Typing keeps the shape: the signature stands without a walk of every block.
    if (this.signed && sameShape(this.signed, this.blocks)) {
      this.signed = this.blocks;
    } else {
      const before = this.signature;
      const now = blocksSignature(this.blocks);
      this.signature = now;
      this.signed = this.blocks;
      structural = !sameSignature(before, now) && !isWholesaleReplacement(before, now);
    }
    if (structural) {
      void this.autoSave();
      return;
    }
    this.autosaveTimer = setTimeout(() => {
      this.autosaveTimer = null;
      void this.autoSave();
    }, AUTOSAVE_DELAY_MS);
  }

  private cancelAutosaveWait(): void {
    if (this.autosaveTimer !== null) clearTimeout(this.autosaveTimer);
    this.autosaveTimer = null;
  }

  /** Before the page unloads. */
  flushOnUnload(): void {
    this.cancelAutosaveWait();
    if (isHosted()) void this.autoSave();
  }
}

// Creates the first candidate that does not exist yet, never over one that does.
async function createExclusive(candidates: string[], create: (path: string) => Promise<void>): Promise<string | null> {
  const fs = await loadFs();
  for (const path of candidates) {
    if (await fs.exists(path)) continue;
    try {
      await create(path);
      return path;
    } catch (e) {
      // Someone made it between the test and the create: try the next name.
      if (await fs.exists(path)) continue;
      throw e;
    }
  }
  return null;
}
