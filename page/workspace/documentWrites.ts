// The document's saves carry only what changed since the text the host last
// read or wrote for it: a save after one key sends that key, not the whole
// text, from the first save after opening on. When the host holds another
// text (a failed write, another file, a restart) it refuses the edit and the
// whole text follows. Saves go one at a time (the file's write queue); a read
// or save that crosses another only costs a refused edit, as the revisions differ.
// A save of the document's block list after a save of a list reads its edit
// from the two lists; its whole text is built only when the host needs it.
// Every save names the version of the file it replaces, the one last read or
// written here; the host replaces only that version, so another program's
// write is never written over: the save fails with FileChangedError instead.
import { contentText, editBetween, type DocumentContent } from '../editor/markdown/documentEdit';
import { wellFormed } from '../editor/inline/characters';
import { commands, FILE_CHANGED_ERROR, type DocumentRead, type DocumentSave } from '../host/commands';

/** The file is not the version last read or written here (changed, replaced, removed or created meanwhile). */
export class FileChangedError extends Error {
  constructor(readonly path: string) {
    super(`${FILE_CHANGED_ERROR}: ${path}`);
    this.name = 'FileChangedError';
  }
}

/** The file's bytes were not UTF-8 when read: writing its text (with U+FFFD) back would destroy it. */
export class NotUtf8Error extends Error {
  constructor(readonly path: string) {
    super(`the file is not UTF-8 and is not changed: ${path}`);
    this.name = 'NotUtf8Error';
  }
}

export class DocumentWrites {
  private taken: { path: string; content: DocumentContent; revision: number } | null = null;
  private revision = 0;
  // The version of each file as last read or written here; null: known to be gone.
  private versions = new Map<string, string | null>();
  // Files whose last read was not UTF-8.
  private lossy = new Set<string>();

  /** The file's text as the document opens; text that was not UTF-8 is no base for edits. */
  async read(path: string): Promise<DocumentRead> {
    const revision = ++this.revision;
    this.taken = null;
    const read = await commands.readDocument(path, revision);
    this.versions.set(path, read.version);
    if (read.utf8) {
      this.lossy.delete(path);
      this.taken = { path, content: read.text, revision };
    } else {
      this.lossy.add(path);
    }
    return read;
  }

  /** The version last read or written at path (null: known to be gone); undefined when none is known. */
  versionOf(path: string): string | null | undefined {
    return this.versions.get(path);
  }

  /** The file at path is gone and the user has been shown so: the next write creates it. */
  acceptGone(path: string): void {
    this.versions.set(path, null);
    this.lossy.delete(path);
  }

  /**
   * Puts the document (its text, or its block list's) into the file at path. A path never read or
   * written here replaces what is there now (a save under a name the user chose). Rejects with
   * FileChangedError when the file changed, NotUtf8Error for a file read as not UTF-8, else with
   * the host's error.
   */
  async write(path: string, content: DocumentContent): Promise<void> {
    if (this.lossy.has(path)) throw new NotUtf8Error(path);
    const revision = ++this.revision;
    const taken = this.taken;
    this.taken = null;
    const known = this.versions.get(path);
    const expectedVersion = known !== undefined ? known : await commands.documentVersion(path);
    const save = async (args: DocumentSave) => {
      try {
        const version = await commands.writeDocument(args);
        this.versions.set(path, version);
        this.taken = { path, content, revision };
      } catch (e) {
        if (e === FILE_CHANGED_ERROR) throw new FileChangedError(path);
        throw e;
      }
    };
    if (taken && taken.path === path) {
      const edit = editBetween(taken.content, content);
      // Half a character cannot be written: it goes as U+FFFD, of the same length, so later edits' offsets still agree.
      edit.text = wellFormed(edit.text);
      try {
        return await save({
          path,
          revision,
          expectedVersion,
          baseRevision: taken.revision,
          editFrom: edit.from,
          editTo: edit.to,
          editText: edit.text,
        });
      } catch (e) {
        if (e instanceof FileChangedError) throw e;
        // Refused, or the write failed: the whole text decides.
      }
    }
    await save({ path, revision, expectedVersion, text: wellFormed(contentText(content)) });
  }
}
