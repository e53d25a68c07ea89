// Editor-state reports that carry only what changed in the markdown since the
// last report the endpoint took: typing in a long document then sends a few
// characters, not the whole text at every pause. Reports go one at a time
// (the state reporter sees to that), so the last taken text is known here.
import type { EditorStateReport, EditorStateUpdate } from '../host/commands';
import { textEdit } from '../host/textEdit';

export class ReportEdits {
  // The markdown of the last report the endpoint took, and its revision.
  private taken: { markdown: string; revision: number } | null = null;
  private revision = 0;

  constructor(private readonly send: (update: EditorStateUpdate) => Promise<unknown>) {}

  async report(report: EditorStateReport): Promise<void> {
    const { markdown, ...rest } = report;
    const revision = ++this.revision;
    const taken = this.taken;
    this.taken = null;
    if (taken) {
      const edit = textEdit(taken.markdown, markdown);
      try {
        await this.send({
          ...rest,
          revision,
          baseRevision: taken.revision,
          editFrom: edit.from,
          editTo: edit.to,
          editText: edit.text,
        });
        this.taken = { markdown, revision };
        return;
      } catch {
        // The endpoint holds another text (or none): the whole one follows.
      }
    }
    await this.send({ ...rest, markdown, revision });
    this.taken = { markdown, revision };
  }
}
