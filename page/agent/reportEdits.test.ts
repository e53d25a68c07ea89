import { describe, expect, it } from 'vitest';
import type { EditorStateUpdate } from '../host/commands';
import { markdownEdit, ReportEdits } from './reportEdits';

describe('markdown edits', () => {
  it.each([
    ['a typed character', 'abc def', 'abc Xdef', { from: 4, to: 4, text: 'X' }],
    ['a deleted word', 'one two three', 'one three', { from: 5, to: 9, text: '' }],
    ['the same text', 'same', 'same', { from: 4, to: 4, text: '' }],
    ['from nothing', '', 'new', { from: 0, to: 0, text: 'new' }],
    ['to nothing', 'old', '', { from: 0, to: 3, text: '' }],
    ['a repeated letter', 'aaa', 'aaaa', { from: 3, to: 3, text: 'a' }],
    ['one emoji for another of the same high half', 'x \u{1F600} y', 'x \u{1F601} y', { from: 2, to: 4, text: '\u{1F601}' }],
    ['an emoji before the same low half', 'x \u{1F600}', 'x \u{1F400}', { from: 2, to: 4, text: '\u{1F400}' }],
  ])('%s', (_name, old, next, edit) => {
    const got = markdownEdit(old, next);
    expect(got).toEqual(edit);
    expect(old.slice(0, got.from) + got.text + old.slice(got.to)).toBe(next);
  });
});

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
    await r.report({ markdown: 'alpha beta', filePath: '/a.md' });
    await r.report({ markdown: 'alpha Xbeta', filePath: '/a.md', selectionText: 'X' });
    expect(e.seen[1]).toMatchObject({ editFrom: 6, editTo: 6, editText: 'X', selectionText: 'X', baseRevision: 1, revision: 2 });
    expect(e.text()).toBe('alpha Xbeta');
    e.refuse();
    await r.report({ markdown: 'alpha XYbeta' });
    expect(e.text()).toBe('alpha XYbeta');
    e.fail(1);
    await r.report({ markdown: 'alpha XYZbeta' });
    expect(e.text()).toBe('alpha XYZbeta');
    e.fail(2);
    await expect(r.report({ markdown: 'alpha XYZ beta' })).rejects.toThrow('bridge gone');
    await r.report({ markdown: 'alpha XYZ beta.' });
    await r.report({ markdown: 'alpha XYZ beta!' });
    expect(kinds(e.seen)).toEqual(['whole', 'edit', 'edit', 'whole', 'edit', 'whole', 'edit', 'whole', 'whole', 'edit']);
    expect(e.text()).toBe('alpha XYZ beta!');
  });
});
