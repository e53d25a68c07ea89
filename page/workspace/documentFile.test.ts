import { AttachmentsRefused } from '../shared/attachmentsRefused';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Block } from '../editor/model/block';
import { markdownToBlocks } from '../editor/markdown/markdownReader';
import { readDocument, type DocumentSource } from '../editor/markdown/documentSource';
import { documentText } from '../editor/markdown/documentWriter';
import { loadDialog, loadFs } from '../host/plugins';
import { FakeBridge } from '../host/testing/fakeBridge';
import { DocumentFile, type OutsideChangeAnswer } from './documentFile';
import { FileChangedError } from './documentWrites';
import { FakeFiles } from './testing/fakeFiles';

// The store as the file sees it: a block list that edits replace.
class Doc {
  blocks: Block[] = markdownToBlocks('');
  source: DocumentSource | null = null;
  replaced = 0;
  file!: DocumentFile;
  adoptSource = (source: DocumentSource) => {
    this.source = source;
  };
  replaceAll = (list: Block[], _keepCaret: boolean, source: DocumentSource) => {
    this.blocks = list;
    this.source = source;
    this.replaced++;
    // As the frame's effect would, after the render.
    queueMicrotask(() => this.file.noteChange());
  };
  private change(list: Block[]) {
    this.blocks = list;
    this.file.setBlocks(list, this.source);
    this.file.noteChange();
  }
  /** Typing in the first block (ids kept). */
  type(text: string) {
    const [first, ...rest] = this.blocks;
    this.change([{ ...first, content: first.content + text }, ...rest]);
  }
  /** Undo back to the very list the file handed over at open. */
  undoTo(list: Block[]) {
    this.change(list);
  }
  /** A structural edit: a new paragraph at the end. */
  addBlock(text: string) {
    this.change([...this.blocks, { id: `new-${this.blocks.length}-${text}`, type: 'p', content: text }]);
  }
  /** The markdown text mode: the whole document replaced by new blocks. */
  replaceFromText(text: string) {
    const reading = readDocument(text);
    this.source = reading.source;
    this.change(reading.blocks);
  }
  get markdown() {
    return documentText({ blocks: this.blocks, source: this.source });
  }
}

let files: FakeFiles;
let opened: Block[] = [];
let doc: Doc;
let file: DocumentFile;
let confirmDiscard: ReturnType<typeof vi.fn>;
let askOutsideChange: ReturnType<typeof vi.fn>;

function makeFile() {
  doc = new Doc();
  confirmDiscard = vi.fn(async () => false);
  askOutsideChange = vi.fn(async () => 'keep');
  file = new DocumentFile(doc, doc.blocks, {
    confirmDiscard: confirmDiscard as unknown as () => Promise<boolean>,
    askOutsideChange: askOutsideChange as unknown as () => Promise<OutsideChangeAnswer>,
    askSaveUntitled: async () => 'stay',
    promptName: () => null,
    now: () => new Date(2026, 0, 2, 3, 4, 5),
  });
  doc.file = file;
}

const wait = (ms: number) => vi.advanceTimersByTimeAsync(ms);

// The plug-in clients load on first use; load them before the clock is faked.
beforeAll(async () => {
  await Promise.all([loadFs(), loadDialog()]);
});

beforeEach(() => {
  vi.useFakeTimers();
  files = new FakeFiles().install();
  makeFile();
});

afterEach(() => {
  vi.clearAllTimers();
  vi.useRealTimers();
  FakeBridge.uninstall();
});

async function open(path: string) {
  await file.openPath(path);
  await wait(0);
}

describe('what gets written, event sequence by event sequence', () => {
  type Step = (ctx: { files: FakeFiles; doc: Doc; file: DocumentFile }) => Promise<unknown> | void;
  const cases: [string, Record<string, string>, Step[], { writes: [string, string][]; markdown: string }][] = [
    [
      'opening, showing and waiting never writes, even a file the writer would change',
      { '/d/a.md': '# A\r\n\r\n* item\r\n' },
      [() => open('/d/a.md'), () => wait(5000), ({ file }) => file.autoSave(), () => wait(1000)],
      { writes: [], markdown: '# A\r\n\r\n* item\r\n' },
    ],
    [
      'five keystrokes 100 ms apart: one write, 200 ms after the last',
      { '/d/a.md': 'x' },
      [
        () => open('/d/a.md'),
        ...[1, 2, 3, 4, 5].flatMap((n): Step[] => [({ doc }) => doc.type(String(n)), () => wait(100)]),
        ({ files }) => expect(files.writes).toEqual([]),
        () => wait(100),
      ],
      { writes: [['/d/a.md', 'x12345']], markdown: 'x12345' },
    ],
    [
      'a structural edit writes at once, with no pause',
      { '/d/a.md': 'x' },
      [() => open('/d/a.md'), ({ doc }) => doc.addBlock('y'), () => wait(0)],
      { writes: [['/d/a.md', 'x\n\ny']], markdown: 'x\n\ny' },
    ],
    [
      'a replacement from the markdown text mode waits for the pause like typing',
      { '/d/a.md': 'x' },
      [
        () => open('/d/a.md'),
        ({ doc }) => doc.replaceFromText('x1'),
        () => wait(150),
        ({ doc }) => doc.replaceFromText('x12'),
        () => wait(150),
        ({ files }) => expect(files.writes).toEqual([]),
        () => wait(60),
      ],
      { writes: [['/d/a.md', 'x12']], markdown: 'x12' },
    ],
    [
      'an edit that was written and then undone is written back',
      { '/d/a.md': 'x' },
      [
        () => open('/d/a.md'),
        ({ doc }) => {
          opened = doc.blocks;
          doc.type('!');
        },
        () => wait(250),
        ({ doc }) => doc.undoTo(opened),
        () => wait(250),
      ],
      {
        writes: [
          ['/d/a.md', 'x!'],
          ['/d/a.md', 'x'],
        ],
        markdown: 'x',
      },
    ],
    [
      'after an edit only the edited line changes in the file',
      { '/d/a.md': '* a\r\n* b\r\n' },
      [() => open('/d/a.md'), ({ doc }) => doc.type('!'), () => wait(250)],
      { writes: [['/d/a.md', '* a!\r\n* b\r\n']], markdown: '* a!\r\n* b\r\n' },
    ],
    [
      'an outside change is reloaded and not written back',
      { '/d/a.md': 'old' },
      [
        () => open('/d/a.md'),
        ({ files }) => files.changeOutside('/d/a.md', 'agent wrote *this*\r\n'),
        async ({ file }) => expect(await file.reloadIfChanged()).toBe(true),
        () => wait(3000),
      ],
      { writes: [], markdown: 'agent wrote *this*\r\n' },
    ],
    [
      'a file changed outside between the last check and a pending autosave wins over the edit',
      { '/d/a.md': 'old' },
      [
        () => open('/d/a.md'),
        ({ doc }) => doc.type(' mine'),
        () => wait(100),
        ({ files }) => files.changeOutside('/d/a.md', 'theirs'),
        () => wait(200),
      ],
      { writes: [], markdown: 'theirs' },
    ],
    [
      'a touched file (same text, new time) is not taken for a change: the edit is written',
      { '/d/a.md': 'old' },
      [() => open('/d/a.md'), ({ doc }) => doc.type('!'), ({ files }) => files.changeOutside('/d/a.md', 'old'), () => wait(250)],
      { writes: [['/d/a.md', 'old!']], markdown: 'old!' },
    ],
    [
      'the edits of one document never reach the file of the next one opened',
      { '/d/a.md': 'a', '/d/b.md': 'b' },
      [() => open('/d/a.md'), ({ doc }) => doc.type('1'), () => open('/d/b.md'), () => wait(1000)],
      { writes: [['/d/a.md', 'a1']], markdown: 'b' },
    ],
  ];

  it.each(cases)('%s', async (_name, initial, steps, expected) => {
    for (const [path, text] of Object.entries(initial)) files.put(path, text);
    for (const step of steps) await step({ files, doc, file });
    expect(files.writes.map((w) => [w.path, w.text])).toEqual(expected.writes);
    expect(doc.markdown).toBe(expected.markdown);
  });
});

describe('reload checks', () => {
  const copyWithOldTime = (f: FakeFiles) => {
    const entry = f.files.get('/d/a.md')!;
    entry.mtime -= 5000;
    entry.text = 'copied';
  };
  it.each<[string, (f: FakeFiles) => void, boolean, number]>([
    ['the same time', () => {}, false, 1],
    ['a newer time and other text', (f: FakeFiles) => f.changeOutside('/d/a.md', 'new'), true, 2],
    ['an older time (a copy that kept its times)', copyWithOldTime, true, 2],
    ['a newer time and the same text: only the time is taken', (f: FakeFiles) => f.changeOutside('/d/a.md', 'a'), false, 1],
    ['the file deleted', (f: FakeFiles) => void f.files.delete('/d/a.md'), false, 1],
  ])('%s', async (_name, change, reloaded, replaced) => {
    files.put('/d/a.md', 'a');
    await open('/d/a.md');
    change(files);
    expect(await file.reloadIfChanged()).toBe(reloaded);
    expect(doc.replaced).toBe(replaced);
    // A second check finds nothing new either way.
    expect(await file.reloadIfChanged()).toBe(false);
  });

  it('makes no check while an own write is in flight, and never takes the own write for a change', async () => {
    files.put('/d/a.md', 'a');
    await open('/d/a.md');
    const release = files.hold('write', '/d/a.md');
    doc.addBlock('b');
    await wait(0);
    const reads = files.count('plugin:fs|read_text_file');
    expect(await file.reloadIfChanged()).toBe(false);
    release();
    await wait(0);
    expect(await file.reloadIfChanged()).toBe(false);
    expect(files.count('plugin:fs|read_text_file')).toBe(reads);
    expect(doc.markdown).toBe('a\n\nb');
    expect(doc.replaced).toBe(1);
  });

  it('drops a reload whose read finishes after an own write began', async () => {
    files.put('/d/a.md', 'a');
    await open('/d/a.md');
    files.changeOutside('/d/a.md', 'outside');
    const release = files.hold('read', '/d/a.md');
    const reload = file.reloadIfChanged();
    await wait(0);
    const save = file.saveFile();
    release();
    expect(await reload).toBe(false);
    // The save names the version it read, not the outside one: refused, the outside text stays.
    await expect(save).rejects.toBeInstanceOf(FileChangedError);
    expect(files.text('/d/a.md')).toBe('outside');
  });
});

describe('a file restored to the text first read', () => {
  it('is read anew: the edited blocks are not handed back, the caret is kept', async () => {
    files.put('/d/a.md', 'one\n\ntwo');
    await open('/d/a.md');
    const first = doc.blocks;
    const kept = vi.spyOn(doc, 'replaceAll');
    doc.type(' edited');
    await wait(250);
    expect(files.text('/d/a.md')).toBe('one edited\n\ntwo');
    files.changeOutside('/d/a.md', 'one\n\ntwo');
    expect(await file.reloadIfChanged()).toBe(true);
    expect(doc.markdown).toBe('one\n\ntwo');
    expect(doc.blocks.map((b) => b.id)).not.toContain(first[0].id);
    expect(kept).toHaveBeenLastCalledWith(doc.blocks, true, doc.source);
  });
});

describe("the file's own text", () => {
  it('stays for every block not touched, save after save, and comes back whole with the undo', async () => {
    files.put('/d/a.md', 'a\nb\r\n\n* c\n* d\n');
    await open('/d/a.md');
    const read = doc.blocks;
    doc.type('!');
    await wait(250);
    expect(files.text('/d/a.md')).toBe('a!\nb\r\n\n* c\n* d\n');
    doc.addBlock('e');
    await wait(250);
    expect(files.text('/d/a.md')).toBe('a!\nb\r\n\n* c\n* d\n\ne\n');
    doc.undoTo(read);
    await wait(250);
    expect(files.text('/d/a.md')).toBe('a\nb\r\n\n* c\n* d\n');
  });
});

describe('failed writes keep the edits and never look like outside changes', () => {
  it('a read-only file: failure shown, edit kept, no reload; the next edit after a fix is written', async () => {
    files.put('/d/a.md', 'a', { readOnly: true });
    await open('/d/a.md');
    doc.type('1');
    await wait(250);
    expect(file.getState().saveFailed).toBe(true);
    expect(files.text('/d/a.md')).toBe('a');
    expect(await file.reloadIfChanged()).toBe(false);
    expect(doc.markdown).toBe('a1');
    files.files.get('/d/a.md')!.readOnly = false;
    doc.type('2');
    await wait(250);
    expect(files.writes).toEqual([{ path: '/d/a.md', text: 'a12' }]);
    expect(file.getState().saveFailed).toBe(false);
  });

  it('a write that fails half way (torn file, new time) is not reloaded over the document', async () => {
    files.put('/d/a.md', 'first line');
    await open('/d/a.md');
    files.bridge.answer('write_document', (args) => {
      files.put(String(args.path), String(args.text).slice(0, 3));
      throw 'failed to write file: No space left on device (os error 28)';
    });
    doc.type(' and more');
    await wait(250);
    expect(await file.reloadIfChanged()).toBe(false);
    expect(doc.markdown).toBe('first line and more');
  });

  it('Ctrl+S after a failure tries again and rejects while it fails', async () => {
    files.put('/d/a.md', 'a', { readOnly: true });
    await open('/d/a.md');
    doc.type('1');
    await wait(250);
    await expect(file.saveFile()).rejects.toMatch(/Permission denied/);
    files.files.get('/d/a.md')!.readOnly = false;
    await file.saveFile();
    expect(files.text('/d/a.md')).toBe('a1');
    expect(file.getState().saveFailed).toBe(false);
  });
});

describe('an outside change while the edits could not be written', () => {
  beforeEach(async () => {
    files.put('/d/a.md', 'a', { readOnly: true });
    files.put('/d/b.md', 'b');
    await open('/d/a.md');
    doc.type(' mine');
    await wait(250);
    expect(file.getState().saveFailed).toBe(true);
    files.changeOutside('/d/a.md', 'theirs');
  });

  type Found = () => Promise<unknown>;
  const byPoll: Found = () => file.reloadIfChanged();
  // The next keystroke's autosave finds the newer file first.
  const byNextEdit: Found = async () => {
    doc.type('!');
    await wait(250);
  };
  const state = () => ({ markdown: doc.markdown, path: file.path, failed: file.getState().saveFailed });

  it.each<[string, Found, OutsideChangeAnswer, (string | null)[], ReturnType<typeof state>, Record<string, string>]>([
    ['the poll, keep mine', byPoll, 'keep', [], { markdown: 'a mine', path: '/d/a.md', failed: true }, {}],
    ['the poll, load theirs', byPoll, 'load', [], { markdown: 'theirs', path: '/d/a.md', failed: false }, {}],
    [
      'the poll, save mine as',
      byPoll,
      'saveAs',
      ['/d/mine.md'],
      { markdown: 'a mine', path: '/d/mine.md', failed: false },
      { '/d/mine.md': 'a mine' },
    ],
    ['the poll, save as cancelled', byPoll, 'saveAs', [null], { markdown: 'a mine', path: '/d/a.md', failed: true }, {}],
    ['the next edit, keep mine', byNextEdit, 'keep', [], { markdown: 'a mine!', path: '/d/a.md', failed: true }, {}],
    ['the next edit, load theirs', byNextEdit, 'load', [], { markdown: 'theirs', path: '/d/a.md', failed: false }, {}],
  ])('found by %s', async (_name, found, answer, saveDialog, expected, written) => {
    askOutsideChange.mockResolvedValueOnce(answer);
    files.dialogSave = saveDialog;
    await found();
    await wait(0);
    expect(askOutsideChange).toHaveBeenCalledTimes(1);
    expect(state()).toEqual(expected);
    expect(files.text('/d/a.md')).toBe('theirs');
    expect(Object.fromEntries(files.writes.map((w) => [w.path, w.text]))).toEqual(written);
    // The change is answered: later checks do not ask again.
    await file.reloadIfChanged();
    await wait(250);
    expect(askOutsideChange).toHaveBeenCalledTimes(1);
  });

  it('asks once while the question is open; the checks and writes meanwhile wait for its answer', async () => {
    let answer!: (a: OutsideChangeAnswer) => void;
    askOutsideChange.mockImplementationOnce(() => new Promise((r) => (answer = r)));
    const first = file.reloadIfChanged();
    await wait(0);
    expect(await file.reloadIfChanged()).toBe(false);
    const autosave = file.autoSave();
    await wait(0);
    expect(askOutsideChange).toHaveBeenCalledTimes(1);
    expect(doc.markdown).toBe('a mine');
    answer('load');
    expect(await first).toBe(true);
    expect(await autosave).toBe(false);
    expect(doc.markdown).toBe('theirs');
    expect(files.writes).toEqual([]);
  });

  it('a close request while the question is open waits for its answer, without a time limit', async () => {
    let answer!: (a: OutsideChangeAnswer) => void;
    askOutsideChange.mockImplementationOnce(() => new Promise((r) => (answer = r)));
    const asked = file.reloadIfChanged();
    await wait(0);
    const answers: string[] = [];
    const closing = file.answerCloseRequest((a) => answers.push(a));
    await wait(0);
    expect(answers).toEqual(['asking']);
    answer('load');
    await asked;
    await closing;
    expect(answers).toEqual(['asking', 'close']);
  });

  it('leaving the document asks whether to leave the edits behind', async () => {
    confirmDiscard.mockResolvedValueOnce(false);
    await file.openPath('/d/b.md');
    expect(confirmDiscard).toHaveBeenCalledTimes(1);
    expect(state()).toEqual({ markdown: 'a mine', path: '/d/a.md', failed: true });
    expect(files.text('/d/a.md')).toBe('theirs');
  });
});

describe('leaving a document whose edits could not be written', () => {
  beforeEach(async () => {
    files.put('/d/a.md', 'a', { readOnly: true });
    files.put('/d/b.md', 'b');
    await open('/d/a.md');
    doc.type(' edited');
    await wait(250);
  });

  it.each([
    ['open a path', () => file.openPath('/d/b.md')],
    ['open through the dialog', () => ((files.dialogOpen = ['/d/b.md']), file.openFile())],
    ['make a new file', () => file.newFile()],
  ])('%s: staying keeps the document, its path and its edits', async (_name, leave) => {
    confirmDiscard.mockResolvedValueOnce(false);
    await leave();
    expect(confirmDiscard).toHaveBeenCalledTimes(1);
    expect(file.path).toBe('/d/a.md');
    expect(doc.markdown).toBe('a edited');
    expect([...files.files.keys()]).toEqual(['/d/a.md', '/d/b.md']);
  });

  it('leaving on purpose discards them and opens the other document, whose status is clean', async () => {
    expect(file.getState().saveFailed).toBe(true);
    confirmDiscard.mockResolvedValueOnce(true);
    await file.openPath('/d/b.md');
    expect(file.path).toBe('/d/b.md');
    expect(doc.markdown).toBe('b');
    expect(file.getState().saveFailed).toBe(false);
  });
});

describe('opens that finish late', () => {
  it('a read that finishes after another document was opened is dropped', async () => {
    files.put('/d/slow.md', 'slow');
    files.put('/d/fast.md', 'fast');
    const release = files.hold('read', '/d/slow.md');
    const slow = file.openPath('/d/slow.md');
    await wait(0);
    await file.openPath('/d/fast.md');
    release();
    await slow;
    expect(file.path).toBe('/d/fast.md');
    expect(doc.markdown).toBe('fast');
    doc.type('!');
    await wait(250);
    expect(files.writes).toEqual([{ path: '/d/fast.md', text: 'fast!' }]);
  });

  it('a failed read of a stale open does not reject', async () => {
    files.put('/d/fast.md', 'fast');
    const release = files.hold('read', '/d/missing.md');
    const stale = file.openPath('/d/missing.md');
    await wait(0);
    await file.openPath('/d/fast.md');
    release();
    await expect(stale).resolves.toBeUndefined();
  });
});

describe('writes stay in order', () => {
  it('the markdown computed last is what stays in the file', async () => {
    files.put('/d/a.md', 'a');
    await open('/d/a.md');
    const release = files.hold('write', '/d/a.md');
    doc.addBlock('one');
    await wait(0);
    doc.addBlock('two');
    doc.type('!');
    await wait(250);
    release();
    await wait(0);
    await wait(0);
    expect(files.text('/d/a.md')).toBe('a!\n\none\n\ntwo');
    expect(files.writes.at(-1)!.text).toBe('a!\n\none\n\ntwo');
  });
});

describe('new files and images are created, never written over', () => {
  it('newFile steps past untitled.md and untitled-1.md', async () => {
    files.put('/d/x.md', 'x');
    files.put('/d/untitled.md', 'keep');
    files.put('/d/untitled-1.md', 'keep too');
    await open('/d/x.md');
    expect(await file.newFile()).toBe('/d/untitled-2.md');
    expect(doc.markdown).toBe('');
    expect(files.text('/d/untitled.md')).toBe('keep');
    expect(files.text('/d/untitled-2.md')).toBe('');
  });

  it('a name taken between the test and the create is stepped past, not overwritten', async () => {
    files.put('/d/x.md', 'x');
    await open('/d/x.md');
    let first = true;
    files.bridge.answer('plugin:fs|exists', (args) => {
      if (first && args.path === '/d/untitled.md') {
        first = false;
        files.put('/d/untitled.md', 'made by someone else');
        return false;
      }
      return files.files.has(String(args.path));
    });
    expect(await file.newFile()).toBe('/d/untitled-1.md');
    expect(files.text('/d/untitled.md')).toBe('made by someone else');
  });

  it.each([
    [
      'C:\\docs\\My notes.md',
      'image/jpeg',
      'attachments/My_notes-20260102-030405.jpg',
      'C:\\docs\\attachments\\My_notes-20260102-030405.jpg',
    ],
    ['/d/.md', 'image/png', 'attachments/doc-20260102-030405.png', '/d/attachments/doc-20260102-030405.png'],
  ])('saveImageBlob for %s (%s)', async (docPath, type, result, stored) => {
    files.put(docPath, '');
    await open(docPath);
    const blob = new Blob([new Uint8Array([1, 2, 3])], { type });
    expect(await file.saveImageBlob(blob)).toBe(result);
    expect(files.files.get(stored)?.bytes).toEqual(new Uint8Array([1, 2, 3]));
    // A second image in the same second gets the next name; the first stays.
    const second = await file.saveImageBlob(new Blob([new Uint8Array([9])], { type }));
    expect(second).toBe(result.replace(/\.(\w+)$/, '-1.$1'));
    expect(files.files.get(stored)?.bytes).toEqual(new Uint8Array([1, 2, 3]));
  });

  it.each(['link', 'notFolder'] as const)('saveImageBlob stores nothing when "attachments" is a %s', async (refusal) => {
    files.put('/d/n.md', '');
    await open('/d/n.md');
    files.attachmentsRefusals.set('/d', refusal);
    const before = [...files.files.keys()];
    await expect(file.saveImageBlob(new Blob([new Uint8Array([1])], { type: 'image/png' }))).rejects.toEqual(
      new AttachmentsRefused(refusal),
    );
    expect([...files.files.keys()]).toEqual(before);
  });
});

describe('rename', () => {
  it.each([
    ['  notes  ', true, '/d/notes.md', 'x1'],
    ['a/b:c', true, '/d/abc.md', 'x1'],
    ['Report.MARKDOWN', true, '/d/Report.MARKDOWN', 'x1'],
    ['???', false, '/d/old.md', 'x'],
    ['old', false, '/d/old.md', 'x'],
    ['taken', false, '/d/old.md', 'x1'],
  ])('%j', async (name, ok, path, text) => {
    files.put('/d/old.md', 'x');
    files.put('/d/taken.md', 'other');
    await open('/d/old.md');
    doc.type('1');
    expect(await file.renameFile(name)).toBe(ok);
    expect(file.path).toBe(path);
    // A rename that goes ahead writes the edits first; the file moves with them.
    expect(files.text(path)).toBe(text);
    expect(doc.markdown).toBe('x1');
    expect(await file.reloadIfChanged()).toBe(false);
  });
});

describe('outside the host', () => {
  it('does nothing to files and answers false or null', async () => {
    FakeBridge.uninstall();
    expect(await file.newFile()).toBeNull();
    expect(await file.autoSave()).toBe(false);
    expect(await file.reloadIfChanged()).toBe(false);
    expect(await file.renameFile('x')).toBe(false);
    expect(await file.saveImageBlob(new Blob([]))).toBeNull();
  });
});

describe('switching back to a document', () => {
  it('an unchanged file serves the reading of its last open; a changed one is read again', async () => {
    files.put('/d/a.md', '# A\n\none');
    files.put('/d/b.md', '# B');
    await open('/d/a.md');
    const first = doc.blocks;
    await open('/d/b.md');
    await open('/d/a.md');
    expect(doc.blocks).toBe(first);
    files.changeOutside('/d/a.md', '# A\n\ntwo');
    await open('/d/b.md');
    await open('/d/a.md');
    expect(doc.blocks).not.toBe(first);
    expect(doc.markdown).toBe('# A\n\ntwo');
    expect(files.writes).toEqual([]);
  });
});
