// Editor-state reports that carry only what changed in the markdown since the
// last report the endpoint took: typing in a long document then sends a few
// characters, not the whole text at every pause, and the change is read from
// the block lists, so the whole text is built only for a whole report.
// Reports go one at a time (the state reporter sees to that), so the last
// taken document is known here.
import { contentText, editBetween, type DocumentContent } from '../editor/markdown/documentEdit';
import type { EditorStateUpdate } from '../host/commands';
import type { EditorState } from './editorReport';

export class ReportEdits {
  // The document of the last report the endpoint took, and its revision.
  private taken: { document: DocumentContent; revision: number } | null = null;
  private revision = 0;

  constructor(private readonly send: (update: EditorStateUpdate) => Promise<unknown>) {}

  async report(report: EditorState): Promise<void> {
    const { document, ...rest } = report;
    const revision = ++this.revision;
    const taken = this.taken;
    this.taken = null;
    if (taken) {
      const edit = editBetween(taken.document, document);
      try {
        await this.send({
          ...rest,
          revision,
          baseRevision: taken.revision,
          editFrom: edit.from,
          editTo: edit.to,
          editText: edit.text,
        });
        this.taken = { document, revision };
        return;
      } catch {
        // The endpoint holds another text (or none): the whole one follows.
      }
    }
    await this.send({ ...rest, markdown: contentText(document), revision });
    this.taken = { document, revision };
  }
}
