// The open document's file: opening, saving, the autosave and reloading a
// file changed on disk. One instance per page; the React hook only creates it
// and forwards its state. Images pasted into it are stored by storeImage.ts.
//
// What keeps the user's work:
// - a document is written only once its block list is no longer the one this
//   class last handed to replaceAll (opening or reloading never writes);
// - the document's writes go through one queue, so the text computed last is
//   the one that stays, and no reload check runs while one is queued;
// - every write names the file's version last read or written; a file changed
//   outside meanwhile is read and merged with the edits, never written over;
// - edits not yet in the file are merged with an outside change, not dropped:
//   where both changed the same lines the edits stay, the file's text one undo away;
// - every open carries a token: one that finishes after another began is dropped.
import type { Block } from '../editor/model/block';
import { readDocument, sourceOfWritten, type DocumentSource } from '../editor/markdown/documentSource';
import { contentText, documentEdit, isNoEdit, type DocumentContent } from '../editor/markdown/documentEdit';
import { documentText, type BlockDocument } from '../editor/markdown/documentWriter';
import { commands, FILE_CHANGED_ERROR, NOT_TEXT_FILE_ERROR, type DocumentRead } from '../host/commands';
import { isHosted } from '../host/core';
import type { DialogFilter } from '../host/dialog';
import { loadDialog, loadFs } from '../host/plugins';
import { downloadText, pickFileInBrowser } from './browserFiles';
import { DocumentWrites, FileChangedError } from './documentWrites';
import { mergeTexts } from './threeWayMerge';
import { baseName, folderOf, joinPath } from '../shared/paths';
import { cleanFileName } from './paths';
import { createExclusive } from './createExclusive';
import { storeImage } from './storeImage';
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
  /** Like replaceAll, as one step of the history: one undo brings back the list before it. */
  stepTo(list: Block[], keepCaret: boolean, source: DocumentSource): void;
}

export interface DocumentFileHooks {
  /** Asked when the edits could not be written before leaving: true leaves them behind. */
  confirmDiscard(): Promise<boolean>;
  /** Asked when the file changed outside while the edits could not be written. */
  askOutsideChange(): Promise<OutsideChangeAnswer>;
  /** Asked when a save of the file opening was interrupted. */
  askRestoreInterrupted(): Promise<RecoveryAnswer>;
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
  /** Why it failed, in the host's words. */
  saveError: string | null;
  /** The file is no longer on disk (deleted or moved away); the next edit writes it back. */
  gone: boolean;
  notice: DocumentNotice | null;
}

/**
 * 'merged': an outside change was merged with the edits; 'overlapped': both
 * changed the same lines, the edits stayed and the file's lines are one undo
 * away; 'notUtf8': the file is shown, its text is not written; 'notText': the
 * file at `path` was not opened.
 */
export interface DocumentNotice {
  kind: 'merged' | 'overlapped' | 'notUtf8' | 'notText';
  path: string;
}

/** How an attempt to bring another document in ended. */
export type OpenOutcome = 'opened' | 'stayed' | 'dropped' | 'cancelled';

export type CloseAnswer = 'close' | 'stay' | 'asking';

/** Restore the text the interrupted save was writing, drop it, or ask again at the next open. */
export type RecoveryAnswer = 'restore' | 'discard' | 'later';

/** Keep the edits, keep them and save them under another name, or take the file's text. */
export type OutsideChangeAnswer = 'keep' | 'saveAs' | 'load';

// 'conflict': the file became a text that is not UTF-8 while the document held
// edits: nothing was written or read in, the user is asked.
type WriteOutcome = 'written' | 'unchanged' | 'failed' | 'skipped' | 'conflict';

// Tries of one save that meet a file changed again right after it was merged.
const MERGE_TRIES = 5;

// undefined: not known now.
async function versionNow(path: string): Promise<string | null | undefined> {
  try {
    return await commands.documentVersion(path);
  } catch {
    return undefined;
  }
}

function reasonOf(e: unknown): string {
  if (typeof e === 'string') return e;
  return e instanceof Error ? e.message : String(e);
}

export class DocumentFile {
  private state: DocumentFileState = {
    path: null,
    folder: null,
    saveFailed: false,
    saveError: null,
    gone: false,
    notice: null,
  };
  private listeners = new Set<() => void>();
  // The file's text as last read or written: after the autosave writes a block
  // list, that list, whose text is built only where it is asked for.
  private last: DocumentContent = '';
  // The list on screen when the file was found gone: an edit after it writes the file back.
  private goneShown: Block[] | null = null;
  // The document's file was not UTF-8: it is shown, never written.
  private readOnly = false;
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
    const keys = Object.keys(next) as (keyof DocumentFileState)[];
    if (keys.every((k) => next[k] === this.state[k])) return;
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

  // The document holds text the file does not: keys not yet written, or a write that failed.
  private get unwritten(): boolean {
    return this.edited && !this.matchesLast(this.document);
  }

  // Brings a text in as the document at path: nothing is written.
  private adopt(path: string, text: string, utf8 = true): void {
    const reload = path === this.state.path;
    const { list, source } = this.read(path, text, reload);
    this.handed = list;
    this.blocks = list;
    this.source = source;
    this.generation++;
    this.lastText = text;
    this.goneShown = null;
    this.readOnly = !utf8;
    this.doc.replaceAll(list, reload, source);
    // A failure belonged to the text now replaced.
    this.set({
      path,
      saveFailed: false,
      saveError: null,
      gone: false,
      notice: utf8 ? null : { kind: 'notUtf8', path },
    });
  }

  // The file's text (read as `theirs`) merged into the document's edits; the
  // caller writes the result. Where both changed the same lines the edits stay
  // and the file's text is one undo away.
  private mergeOutside(path: string, theirs: string): void {
    const ours = this.markdown();
    const merged = mergeTexts(this.lastText, ours, theirs);
    this.lastText = theirs;
    this.goneShown = null;
    if (merged.text === theirs) {
      this.adopt(path, theirs);
      return;
    }
    const next = readDocument(merged.text);
    if (merged.overlapped) {
      const file = readDocument(theirs);
      this.doc.replaceAll(file.blocks, true, file.source);
      this.doc.stepTo(next.blocks, true, next.source);
    } else {
      this.doc.replaceAll(next.blocks, true, next.source);
    }
    this.blocks = next.blocks;
    this.source = next.source;
    // Not the file's text: it is written next.
    this.handed = null;
    this.set({ gone: false, notice: { kind: merged.overlapped ? 'overlapped' : 'merged', path } });
  }

  // The file was found gone: shown first, written back by the next edit.
  private noteGone(): void {
    if (this.state.gone) return;
    this.goneShown = this.blocks;
    this.set({ gone: true });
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
      if (e instanceof FileChangedError) throw e;
      console.error('[documentFile] write failed:', e);
      this.set({ saveFailed: true, saveError: reasonOf(e) });
      return false;
    }
    if (this.state.path === path) {
      this.last = content;
      // The file now holds an edit: undoing back to the list first read must be written too.
      this.handed = null;
    }
    this.set({ saveFailed: false, saveError: null });
    return true;
  }

  // After a write refused because the file changed: the file's text now is
  // merged in; false when the write cannot go on (the file is gone or not text).
  private async takeOutsideChange(path: string, generation: number): Promise<WriteOutcome | null> {
    const read = await this.readQuietly(path);
    if (generation !== this.generation || this.state.path !== path) return 'skipped';
    if (read === null) {
      if ((await versionNow(path)) === null) this.noteGone();
      return 'failed';
    }
    if (!read.utf8) {
      void this.askAboutOutsideChange(path, read.text);
      return 'conflict';
    }
    if (read.text !== this.lastText) this.mergeOutside(path, read.text);
    return null;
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
      if (!path || generation !== this.generation || !this.edited || this.readOnly) return 'skipped';
      if (this.matchesLast(this.document)) return 'unchanged';
      if (this.state.gone) {
        // Written back only for an edit made after the file was shown gone.
        if (this.blocks === this.goneShown) return 'failed';
        this.writes.acceptGone(path);
        this.goneShown = null;
        this.set({ gone: false });
      }
      for (let tries = 0; tries < MERGE_TRIES; tries++) {
        if (generation !== this.generation) return 'skipped';
        // Taken at the moment of writing: the newest edits go out.
        const doc = this.document;
        if (this.matchesLast(doc)) return 'unchanged';
        try {
          return (await this.writeDocument(path, doc)) ? 'written' : 'failed';
        } catch (e) {
          if (!(e instanceof FileChangedError)) throw e;
        }
        const outcome = await this.takeOutsideChange(path, generation);
        if (outcome) return outcome;
      }
      this.set({ saveFailed: true, saveError: FILE_CHANGED_ERROR });
      return 'failed';
    });
  }

  // Through the document's reads: the version read is the one the next save replaces.
  private async readQuietly(path: string): Promise<DocumentRead | null> {
    try {
      return await this.writes.read(path);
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
      this.adopt(picked.path, picked.text);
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

  // A file that cannot be read leaves the document as it was.
  private async bringIn(path: string, token: number): Promise<OpenOutcome> {
    let read: DocumentRead;
    try {
      read = await this.writes.read(path);
    } catch (e) {
      if (token !== this.openToken) return 'dropped';
      if (e === NOT_TEXT_FILE_ERROR) this.set({ notice: { kind: 'notText', path } });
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
    this.adopt(path, read.text, read.utf8);
    if (read.utf8) await this.offerRecovery(path, read.text);
    return 'opened';
  }

  // A save in place that was cut off left the text it was saving: restored
  // and saved on the user's word, else dropped.
  private async offerRecovery(path: string, text: string): Promise<void> {
    let saved: string | null;
    try {
      saved = await commands.documentRecovery(path);
    } catch (e) {
      console.error('[documentFile] recovery check failed:', e);
      return;
    }
    if (saved === null) return;
    const generation = this.generation;
    const answer = saved === text ? 'discard' : await this.hooks.askRestoreInterrupted();
    if (answer === 'later' || generation !== this.generation) return;
    if (answer === 'restore') {
      const reading = readDocument(saved);
      this.doc.replaceAll(reading.blocks, false, reading.source);
      this.blocks = reading.blocks;
      this.source = reading.source;
      this.handed = null;
      if ((await this.writeIfEdited()) !== 'written') return;
    }
    await commands.discardDocumentRecovery(path).catch((e) => console.error('[documentFile] recovery not removed:', e));
  }

  newFile = async (): Promise<string | null> => {
    if (!isHosted()) return null;
    const token = ++this.openToken;
    if (!(await this.prepareToLeave()) || token !== this.openToken) return null;
    const fs = await loadFs();
    const target = this.state.folder ?? (this.state.path ? folderOf(this.state.path) : null);
    let path: string | null;
    if (target === null) {
      path = await (await loadDialog()).save({ filters: MARKDOWN_FILTERS, defaultPath: 'untitled.md' });
      if (!path) return null;
      await fs.writeTextFile(path, '');
    } else {
      const names = Array.from({ length: NEW_FILE_CANDIDATES }, (_, n) => (n === 0 ? 'untitled.md' : `untitled-${n}.md`));
      path = await createExclusive(
        names.map((name) => joinPath(target, name)),
        (p) => fs.writeTextFile(p, '', { createNew: true }),
      );
      if (!path) return null;
    }
    if (token !== this.openToken) return null;
    this.adopt(path, '');
    return path;
  };

  renameFile = async (name: string): Promise<boolean> => {
    const oldPath = this.state.path;
    if (!isHosted() || !oldPath) return false;
    const clean = cleanFileName(name);
    if (!clean) return false;
    const newPath = joinPath(folderOf(oldPath), clean);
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
      await this.writes.read(newPath).catch((e) => console.error('[documentFile] renamed file not read:', e));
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
        this.set({ saveFailed: true, saveError: reasonOf(e instanceof FileChangedError ? FILE_CHANGED_ERROR : e) });
        throw e;
      }
      this.lastText = text;
      this.handed = null;
      this.readOnly = false;
      // Under a new name the text written is the file's as read.
      if (!samePath && this.blocks === blocks) {
        const source = sourceOfWritten(blocks, text);
        if (source) {
          this.source = source;
          this.doc.adoptSource?.(source);
        }
      }
      this.set({ path: target, saveFailed: false, saveError: null, gone: false, notice: null });
      return true;
    });
    if (!ok) console.error('[documentFile] save dropped: another document was opened meanwhile');
    return ok;
  }

  autoSave = async (): Promise<boolean> => {
    return (await this.writeIfEdited()) === 'written';
  };

  reloadIfChanged = async (): Promise<boolean> => {
    const path = this.state.path;
    if (!isHosted() || !path || this.writesQueued > 0 || this.question) return false;
    const generation = this.generation;
    const serial = this.writeSerial;
    const token = this.openToken;
    const unchangedSince = () =>
      generation === this.generation && serial === this.writeSerial && token === this.openToken && this.writesQueued === 0;
    const version = await versionNow(path);
    if (version === undefined || !unchangedSince()) return false;
    if (version === null) {
      this.noteGone();
      return false;
    }
    if (version === this.writes.versionOf(path) && !this.state.gone) return false;
    const read = await this.readQuietly(path);
    if (read === null || !unchangedSince()) return false;
    if (this.state.gone) this.set({ gone: false });
    if (read.text === this.lastText && read.utf8 !== this.readOnly) {
      // Touched, not changed: keep the blocks, their undo history and the caret.
      return false;
    }
    // A document shown read-only has nothing to keep.
    if (!this.unwritten || this.readOnly) {
      this.adopt(path, read.text, read.utf8);
      return true;
    }
    if (!read.utf8) return this.askAboutOutsideChange(path, read.text);
    this.mergeOutside(path, read.text);
    void this.autoSave();
    return true;
  };

  // The file became a text that is not UTF-8 while the document held edits:
  // they cannot be merged into it. Only one question at a time; writes and
  // checks wait until its answer is carried out.
  private async askAboutOutsideChange(path: string, text: string): Promise<boolean> {
    if (this.question) return false;
    const generation = this.generation;
    const token = this.openToken;
    let loaded = false;
    const settle = async () => {
      const answer = await this.hooks.askOutsideChange();
      if (generation !== this.generation || token !== this.openToken || this.state.path !== path) return;
      if (answer === 'load') {
        this.adopt(path, text, false);
        loaded = true;
        return;
      }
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

  /** Stores a pasted image beside the document; answers the link to it, or null. */
  saveImageBlob = async (blob: Blob): Promise<string | null> => {
    const path = this.state.path;
    if (!isHosted() || !path) return null;
    return storeImage(path, blob, this.hooks.now?.() ?? new Date());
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
