import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { contentText, type DocumentContent } from '../editor/markdown/documentEdit';
import { readDocument } from '../editor/markdown/documentSource';
import { FakeBridge } from '../host/testing/fakeBridge';
import { DocumentWrites, FileChangedError, NotUtf8Error } from './documentWrites';
import { FakeFiles } from './testing/fakeFiles';

let files: FakeFiles;

beforeEach(() => {
  files = new FakeFiles().install();
});

afterEach(() => FakeBridge.uninstall());

const long = Array.from({ length: 2000 }, (_, i) => `paragraph ${i} with **bold** and \u{1F600}`).join('\n\n');
// The store's lists: a changed block is a new object, every other block is shared.
const { blocks, source } = readDocument(long);
const list = { blocks, source };
const typedList = { blocks: blocks.map((b, i) => (i === 1000 ? { ...b, content: b.content + 'x' } : b)), source };
const shorterList = { blocks: typedList.blocks.filter((_, i) => i !== 3), source };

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
        expect((await writes.read('/d/a.md')).text).toBe(step.opens);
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
    expect(JSON.stringify(last.args).length).toBeLessThan(200);
    expect(files.text('/d/a.md')).toBe(long.replace('paragraph 1500', 'paragraph 15x00'));
  });
});

// Every save names the version of the file it replaces: the one read or
// written last here. A file changed, removed or created meanwhile is never
// written over; the save rejects with FileChangedError and the file keeps
// the other program's text.
describe('document saves replace only the version they name', () => {
  type VStep =
    | { opens: string }
    | { outside: string | 'removed' }
    | { write: string; path?: string; expects: 'last answer' | 'none' | 'current'; sent?: 'whole' | 'edit'; changed?: true }
    | { acceptGone: true };
  const cases: [string, VStep[]][] = [
    [
      'another program writes between the read and the save, then the file is read again',
      [
        { opens: 'ours' },
        { outside: 'theirs' },
        { write: 'ours!', expects: 'last answer', changed: true },
        { opens: 'theirs' },
        { write: 'theirs!', expects: 'last answer', sent: 'edit' },
      ],
    ],
    [
      'a new file, then each save names what the one before answered',
      [
        { write: 'one', expects: 'none', sent: 'whole' },
        { write: 'one two', expects: 'last answer', sent: 'edit' },
        { outside: 'theirs' },
        { write: 'one two three', expects: 'last answer', changed: true },
      ],
    ],
    [
      'the file removed: refused until the page accepts it is gone, then created again',
      [
        { opens: 'ours' },
        { outside: 'removed' },
        { write: 'ours!', expects: 'last answer', changed: true },
        { acceptGone: true },
        { write: 'ours!', expects: 'none' },
      ],
    ],
    [
      'a path never read here (a save under a chosen name) replaces what is there now',
      [{ opens: 'ours' }, { write: 'copy', path: '/d/b.md', expects: 'current', sent: 'whole' }],
    ],
  ];
  it.each(cases)('%s', async (_name, steps) => {
    const writes = new DocumentWrites();
    files.put('/d/b.md', 'someone chose to replace this');
    let last: string | null = null;
    for (const step of steps) {
      if ('opens' in step) {
        files.put('/d/a.md', step.opens);
        const read = await writes.read('/d/a.md');
        expect(read).toEqual({ text: step.opens, version: files.version('/d/a.md'), utf8: true });
        last = read.version;
      } else if ('outside' in step) {
        if (step.outside === 'removed') files.files.delete('/d/a.md');
        else files.changeOutside('/d/a.md', step.outside);
      } else if ('acceptGone' in step) {
        writes.acceptGone('/d/a.md');
      } else {
        const path = step.path ?? '/d/a.md';
        const before = files.text(path);
        const current = files.version(path);
        const from = files.count('write_document');
        const result = writes.write(path, step.write);
        if (step.changed) {
          await expect(result).rejects.toBeInstanceOf(FileChangedError);
          expect(files.text(path)).toBe(before);
        } else {
          await result;
          expect(files.text(path)).toBe(step.write);
        }
        const calls = files.bridge.calls.filter((c) => c.cmd === 'write_document').slice(from);
        const expected = step.expects === 'last answer' ? last : step.expects === 'current' ? current : null;
        for (const c of calls) expect(c.args.expectedVersion ?? null).toBe(expected);
        if (step.changed) expect(calls).toHaveLength(1);
        if (step.sent) expect('editText' in calls[0].args ? 'edit' : 'whole').toBe(step.sent);
        if (!step.changed) {
          last = files.version(path);
          expect(writes.versionOf(path)).toBe(last);
        }
      }
    }
  });
});

// A file read as not UTF-8 shows U+FFFD where its bytes were; that text is
// never written back over it, until a read finds it UTF-8 (or it is gone).
it('a file that was not UTF-8 is not written over with its replaced text', async () => {
  const writes = new DocumentWrites();
  files.put('/d/a.md', 'caf\uFFFD', { notUtf8: true });
  expect(await writes.read('/d/a.md')).toMatchObject({ text: 'caf\uFFFD', utf8: false });
  await expect(writes.write('/d/a.md', 'caf\uFFFD!')).rejects.toBeInstanceOf(NotUtf8Error);
  expect(files.count('write_document')).toBe(0);
  await writes.write('/d/copy.md', 'caf\uFFFD!');
  expect(files.text('/d/copy.md')).toBe('caf\uFFFD!');
  files.put('/d/a.md', 'café');
  await writes.read('/d/a.md');
  await writes.write('/d/a.md', 'café!');
  expect(files.text('/d/a.md')).toBe('café!');
  expect(files.bridge.calls.filter((c) => c.cmd === 'write_document').at(-1)!.args).toHaveProperty('editText', '!');
});
