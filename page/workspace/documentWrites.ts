// The document's saves carry only what changed since the text the host last
// read or wrote for it: a save after one key sends that key, not the whole
// text, from the first save after opening on. When the host holds another
// text (a failed write, another file, a restart) it refuses the edit and the
// whole text follows. Saves go one at a time (the file's write queue); a read
// or save that crosses another only costs a refused edit, as the revisions differ.
// A save of the document's block list after a save of a list reads its edit
// from the two lists; its whole text is built only when the host needs it.
import { contentText, editBetween, type DocumentContent } from '../editor/markdown/documentEdit';
import { commands } from '../host/commands';
import { wellFormed } from '../editor/inline/characters';

export class DocumentWrites {
  private taken: { path: string; content: DocumentContent; revision: number } | null = null;
  private revision = 0;

  /** The file's text as the document opens. */
  async read(path: string): Promise<string> {
    const revision = ++this.revision;
    this.taken = null;
    const text = await commands.readDocument(path, revision);
    this.taken = { path, content: text, revision };
    return text;
  }

  /** Puts the document (its text, or its block list's) into the file at path; rejects with the host's error. */
  async write(path: string, content: DocumentContent): Promise<void> {
    const revision = ++this.revision;
    const taken = this.taken;
    this.taken = null;
    if (taken && taken.path === path) {
      const edit = editBetween(taken.content, content);
      // Half a character cannot be written: it goes as U+FFFD, of the same length, so later edits' offsets still agree.
      edit.text = wellFormed(edit.text);
      try {
        await commands.writeDocument({
          path,
          revision,
          baseRevision: taken.revision,
          editFrom: edit.from,
          editTo: edit.to,
          editText: edit.text,
        });
        this.taken = { path, content, revision };
        return;
      } catch {
        // Refused, or the write failed: the whole text decides.
      }
    }
    await commands.writeDocument({ path, revision, text: wellFormed(contentText(content)) });
    this.taken = { path, content, revision };
  }
}
