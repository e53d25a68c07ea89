import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { contentText, type DocumentContent } from '../editor/markdown/documentEdit';
import { markdownToBlocks } from '../editor/markdown/markdownReader';
import { FakeBridge } from '../host/testing/fakeBridge';
import { DocumentWrites } from './documentWrites';
import { FakeFiles } from './testing/fakeFiles';

let files: FakeFiles;

beforeEach(() => {
  files = new FakeFiles().install();
});

afterEach(() => FakeBridge.uninstall());

const long = Array.from({ length: 2000 }, (_, i) => `paragraph ${i} with **bold** and \u{1F600}`).join('\n\n');
// The store's lists: a changed block is a new object, every other block is shared.
const list = markdownToBlocks(long);
const typedList = list.map((b, i) => (i === 1000 ? { ...b, content: b.content + 'x' } : b));
const shorterList = typedList.filter((_, i) => i !== 3);

type Step =
  | { opens: string }
  | { write: DocumentContent; path?: string; sent: 'whole' | 'edit'; rejects?: RegExp; file?: string }
  | { host: 'forgets' | 'fails next' | 'works again' };

// After every write the file holds exactly the text written; what crossed the
// bridge is the whole text first (unless the text was read as the document
// opened), then only the changed range, and the whole again whenever the host no longer holds the text the edit is based on.
describe('document saves by what changed', () => {
  const cases: [string, Step[]][] = [
    [
      'typing, deleting and pasting in a long document',
      [
        { write: long, sent: 'whole' },
        { write: long.replace('paragraph 1000', 'paragraph 1000x'), sent: 'edit' },
        { write: long.replace('paragraph 1000', 'paragraph 100'), sent: 'edit' },
        { write: 'pasted\n\n' + long.replace('paragraph 1000', 'paragraph 100'), sent: 'edit' },
        { write: '', sent: 'edit' },
        { write: 'again', sent: 'edit' },
      ],
    ],
    [
      'block lists after the text read at opening, and after the host lost its text',
      [
        { opens: long },
        { write: list, sent: 'edit' },
        { write: typedList, sent: 'edit' },
        { host: 'forgets' },
        { write: shorterList, sent: 'edit' },
        { write: typedList, sent: 'edit' },
        { write: 'as text', sent: 'edit' },
        { write: list, sent: 'edit' },
      ],
    ],
    [
      "the text read at opening is the first save's base",
      [
        { opens: long },
        { write: long.replace('paragraph 7', 'paragraph 7x'), sent: 'edit' },
        { opens: 'read again' },
        { write: 'read again!', sent: 'edit' },
      ],
    ],
    [
      'the host lost its text (a restart): refused, then the whole text',
      [
        { write: long, sent: 'whole' },
        { host: 'forgets' },
        { write: long + 'x', sent: 'edit' },
        { write: long + 'xy', sent: 'edit' },
      ],
    ],
    [
      'a failed write: the next save is whole',
      [
        { write: 'one', sent: 'whole' },
        { host: 'fails next' },
        { write: 'one two', sent: 'edit', rejects: /Permission denied/ },
        { host: 'works again' },
        { write: 'one two three', sent: 'whole' },
        { write: 'one two three four', sent: 'edit' },
      ],
    ],
    [
      'half of a character deleted: the save still goes, the half as U+FFFD',
      [
        { write: 'Nene \u{1F44D} y', sent: 'whole' },
        { write: 'Nene \uD83D y', sent: 'edit', file: 'Nene \uFFFD y' },
        { write: 'Nene \uD83D yz', sent: 'edit', file: 'Nene \uFFFD yz' },
        { write: 'Nene  yz', sent: 'edit' },
        { write: '\uDC4D', sent: 'edit', file: '\uFFFD' },
      ],
    ],
    [
      'another path starts whole, and its edits never apply to the first',
      [
        { write: 'first', sent: 'whole' },
        { write: 'second', path: '/d/b.md', sent: 'whole' },
        { write: 'second!', path: '/d/b.md', sent: 'edit' },
        { write: 'first!', sent: 'whole' },
      ],
    ],
  ];
  it.each(cases)('%s', async (_name, steps) => {
    const writes = new DocumentWrites();
    const written = new Map<string, string>();
    for (const step of steps) {
      if ('opens' in step) {
        files.put('/d/a.md', step.opens);
        expect(await writes.read('/d/a.md')).toBe(step.opens);
        written.set('/d/a.md', step.opens);
        continue;
      }
      if ('host' in step) {
        if (step.host === 'forgets') files.saved = null;
        else files.files.set('/d/a.md', { ...files.files.get('/d/a.md')!, readOnly: step.host === 'fails next' });
        continue;
      }
      const path = step.path ?? '/d/a.md';
      const before = files.count('write_document');
      const result = writes.write(path, step.write);
      if (step.rejects) await expect(result).rejects.toMatch(step.rejects);
      else {
        await result;
        written.set(path, step.file ?? contentText(step.write));
      }
      for (const [p, text] of written) expect(files.text(p)).toBe(text);
      const calls = files.bridge.calls.filter((c) => c.cmd === 'write_document').slice(before);
      // An edit that the host refuses is followed by the whole text.
      expect('editText' in calls[0].args ? 'edit' : 'whole').toBe(step.sent);
      if (calls.length > 1) expect(calls.map((c) => 'text' in c.args)).toEqual([false, true]);
    }
  });

  it('a save after one key sends that key, not the document', async () => {
    const writes = new DocumentWrites();
    await writes.write('/d/a.md', long);
    await writes.write('/d/a.md', long.replace('paragraph 1500', 'paragraph 15x00'));
    const last = files.bridge.calls.at(-1)!;
    expect(last.args).toMatchObject({ editText: 'x', baseRevision: 1, revision: 2 });
    expect(JSON.stringify(last.args).length).toBeLessThan(100);
    expect(files.text('/d/a.md')).toBe(long.replace('paragraph 1500', 'paragraph 15x00'));
  });
});
