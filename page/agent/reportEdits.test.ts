import { describe, expect, it } from 'vitest';
import { readDocument } from '../editor/markdown/documentSource';
import { documentText } from '../editor/markdown/documentWriter';
import type { EditorStateUpdate } from '../host/commands';
import { ReportEdits } from './reportEdits';

describe('reports of what changed', () => {
  // A stand-in endpoint that keeps the text the way the native side does.
  function endpoint() {
    const seen: EditorStateUpdate[] = [];
    let text: string | null = null;
    let revision = 0;
    let refuseNext = false;
    let failures = 0;
    const send = async (u: EditorStateUpdate) => {
      seen.push(u);
      if (failures > 0) {
        failures--;
        throw new Error('bridge gone');
      }
      if ('markdown' in u) text = u.markdown;
      else {
        if (refuseNext || text === null || u.baseRevision !== revision) {
          refuseNext = false;
          throw new Error('stale markdown edit');
        }
        text = text.slice(0, u.editFrom) + u.editText + text.slice(u.editTo);
      }
      revision = u.revision;
    };
    return {
      send,
      seen,
      text: () => text,
      refuse: () => (refuseNext = true),
      fail: (n: number) => (failures = n),
    };
  }
  const kinds = (list: EditorStateUpdate[]) => list.map((u) => ('markdown' in u ? 'whole' : 'edit'));

  it('sends the whole text first, then only the changes, and the whole again after a refusal or a failure', async () => {
    const e = endpoint();
    const r = new ReportEdits(e.send);
    await r.report({ document: 'alpha beta', filePath: '/a.md' });
    await r.report({ document: 'alpha Xbeta', filePath: '/a.md', selectionText: 'X' });
    expect(e.seen[1]).toMatchObject({ editFrom: 6, editTo: 6, editText: 'X', selectionText: 'X', baseRevision: 1, revision: 2 });
    expect(e.text()).toBe('alpha Xbeta');
    e.refuse();
    await r.report({ document: 'alpha XYbeta' });
    expect(e.text()).toBe('alpha XYbeta');
    e.fail(1);
    await r.report({ document: 'alpha XYZbeta' });
    expect(e.text()).toBe('alpha XYZbeta');
    e.fail(2);
    await expect(r.report({ document: 'alpha XYZ beta' })).rejects.toThrow('bridge gone');
    await r.report({ document: 'alpha XYZ beta.' });
    await r.report({ document: 'alpha XYZ beta!' });
    expect(kinds(e.seen)).toEqual(['whole', 'edit', 'edit', 'whole', 'edit', 'whole', 'edit', 'whole', 'whole', 'edit']);
    expect(e.text()).toBe('alpha XYZ beta!');
  });

  it("reads the change from the block lists, and the endpoint's text stays the document's text", async () => {
    const e = endpoint();
    const r = new ReportEdits(e.send);
    const { blocks: first, source } = readDocument(Array.from({ length: 400 }, (_, i) => `Paragraph ${i}.`).join('\n') + '\n');
    const typed = first.map((b, i) => (i === 200 ? { ...b, content: b.content + 'x' } : b));
    const removed = typed.filter((_, i) => i !== 10);
    const doc = (blocks: typeof first) => ({ blocks, source });
    await r.report({ document: doc(first) });
    await r.report({ document: doc(typed) });
    expect(e.seen[1]).toMatchObject({ editText: 'x' });
    e.refuse();
    await r.report({ document: doc(removed) });
    await r.report({ document: doc([...removed, first[3]]) });
    expect(kinds(e.seen)).toEqual(['whole', 'edit', 'edit', 'whole', 'edit']);
    expect(e.text()).toBe(documentText(doc([...removed, first[3]])));
  });
});
