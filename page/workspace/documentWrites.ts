// The document's saves carry only what changed since the last save the host
// took: a save after one key sends that key, not the whole text. The host
// keeps the text it last wrote; when it holds another (a failed write, another
// file, a restart), it refuses the edit and the whole text follows. Saves go
// one at a time (the file's write queue), so the last taken text is known here.
import { commands, type DocumentSave } from '../host/commands';
import { textEdit } from '../host/textEdit';

export class DocumentWrites {
  private taken: { path: string; text: string; revision: number } | null = null;
  private revision = 0;

  constructor(private readonly send: (save: DocumentSave) => Promise<unknown> = commands.writeDocument) {}

  /** Puts text into the file at path; rejects with the host's error. */
  async write(path: string, text: string): Promise<void> {
    const revision = ++this.revision;
    const taken = this.taken;
    this.taken = null;
    if (taken && taken.path === path) {
      const edit = textEdit(taken.text, text);
      try {
        await this.send({
          path,
          revision,
          baseRevision: taken.revision,
          editFrom: edit.from,
          editTo: edit.to,
          editText: edit.text,
        });
        this.taken = { path, text, revision };
        return;
      } catch {
        // Refused, or the write failed: the whole text decides.
      }
    }
    await this.send({ path, revision, text });
    this.taken = { path, text, revision };
  }
}
