// Editor-state reports that carry only what changed in the markdown since the
// last report the endpoint took: typing in a long document then sends a few
// characters, not the whole text at every pause. Reports go one at a time
// (the state reporter sees to that), so the last taken text is known here.
import type { EditorStateReport, EditorStateUpdate } from '../host/commands';

export interface MarkdownEdit {
  from: number;
  to: number;
  text: string;
}

const isHigh = (c: number) => c >= 0xd800 && c <= 0xdbff;
const isLow = (c: number) => c >= 0xdc00 && c <= 0xdfff;

/** The range [from, to) of `old` that `next` replaces, in UTF-16 code units, never splitting a surrogate pair. */
export function markdownEdit(old: string, next: string): MarkdownEdit {
  const max = Math.min(old.length, next.length);
  let start = 0;
  while (start < max && old.charCodeAt(start) === next.charCodeAt(start)) start++;
  if (start > 0 && isHigh(old.charCodeAt(start - 1))) start--;
  let end = 0;
  while (end < max - start && old.charCodeAt(old.length - 1 - end) === next.charCodeAt(next.length - 1 - end)) end++;
  if (end > 0 && isLow(old.charCodeAt(old.length - end))) end--;
  return { from: start, to: old.length - end, text: next.slice(start, next.length - end) };
}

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
      const edit = markdownEdit(taken.markdown, markdown);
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
