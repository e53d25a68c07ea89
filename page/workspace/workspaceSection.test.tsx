import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { blocksToMarkdown } from '../editor/markdown/markdownWriter';
import { useDocumentStore } from '../editor/model/useDocumentStore';
import { loadDialog, loadFs } from '../host/plugins';
import { FakeBridge } from '../host/testing/fakeBridge';
import { I18nProvider } from '../i18n';
import type { FrameContext, WorkspaceSection } from '../shell/sections';
import { FakeFiles } from './testing/fakeFiles';
import { useWorkspaceSection } from './useWorkspaceSection';

let files: FakeFiles;
let section: WorkspaceSection;
let store: ReturnType<typeof useDocumentStore>;
const inserted: string[] = [];

function Harness() {
  store = useDocumentStore();
  const ctx: FrameContext = {
    store,
    editor: { current: { insertText: (text) => inserted.push(text) } },
    refreshSidebar: () => {},
    refreshKey: 0,
    sidebarOpen: true,
    hideSidebar: () => {},
  };
  section = useWorkspaceSection(ctx);
  return (
    <div>
      {section.tabbar}
      {section.imageViewer ?? section.documentTitle}
    </div>
  );
}

async function settle(ms = 0) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

async function start() {
  const view = render(
    <I18nProvider>
      <Harness />
    </I18nProvider>,
  );
  for (let i = 0; i < 5; i++) await settle();
  return view;
}

const tabTitles = (c: HTMLElement) => [...c.querySelectorAll('.tabbar__tab')].map((t) => t.getAttribute('title'));
const activeTitle = (c: HTMLElement) => c.querySelector('.tabbar__tab--active')?.getAttribute('title') ?? null;
const markdown = () => blocksToMarkdown(store.blocks);

// The plug-in clients load on first use; load them before the clock is faked.
beforeAll(async () => {
  await Promise.all([loadFs(), loadDialog()]);
});

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  inserted.length = 0;
  files = new FakeFiles().install();
  files.bridge.answer('get_default_cwd', () => '/home/u');
  files.bridge.answer('take_initial_file', () => null);
  files.bridge.answer('plugin:event|emit', () => null);
});

afterEach(() => {
  cleanup();
  vi.clearAllTimers();
  vi.useRealTimers();
  FakeBridge.uninstall();
});

describe('restore at start', () => {
  it.each<[string, Record<string, string>, () => void, string[], string | null, string]>([
    [
      'the initial file wins over stored tabs and opens with its folder',
      { '/n/init.md': 'init', '/n/a.md': 'a' },
      () => {
        files.bridge.answer('take_initial_file', () => '/n/init.md');
        localStorage.setItem('openTabs', JSON.stringify([{ path: '/n/a.md', kind: 'md' }]));
        localStorage.setItem('activeTabIdx', '0');
      },
      ['/n/a.md', '/n/init.md'],
      '/n/init.md',
      'init',
    ],
    [
      'a stored image tab shows with no document opened',
      { '/n/a.md': 'a' },
      () => {
        localStorage.setItem(
          'openTabs',
          JSON.stringify([
            { path: '/n/a.md', kind: 'md' },
            { path: '/n/b.png', kind: 'image' },
          ]),
        );
        localStorage.setItem('activeTabIdx', '1');
      },
      ['/n/a.md', '/n/b.png'],
      '/n/b.png',
      '',
    ],
    [
      'an unreadable stored active tab is closed and the next one opened',
      { '/n/b.md': 'b' },
      () => {
        localStorage.setItem(
          'openTabs',
          JSON.stringify([
            { path: '/n/gone.md', kind: 'md' },
            { path: '/n/b.md', kind: 'md' },
          ]),
        );
        localStorage.setItem('activeTabIdx', '0');
      },
      ['/n/b.md'],
      '/n/b.md',
      'b',
    ],
    [
      'the last file when no tabs are stored',
      { '/n/last.md': 'last' },
      () => localStorage.setItem('lastFile', '/n/last.md'),
      ['/n/last.md'],
      '/n/last.md',
      'last',
    ],
    [
      'stored tabs that are not a list of tabs are ignored',
      { '/n/last.md': 'last' },
      () => {
        localStorage.setItem('openTabs', 'null');
        localStorage.setItem('lastFile', '/n/last.md');
      },
      ['/n/last.md'],
      '/n/last.md',
      'last',
    ],
  ])('%s', async (_name, initial, setup, expectedTabs, active, text) => {
    for (const [p, t] of Object.entries(initial)) files.put(p, t);
    setup();
    const { container } = await start();
    expect(tabTitles(container)).toEqual(expectedTabs);
    expect(activeTitle(container)).toBe(active);
    expect(markdown()).toBe(text);
    expect(files.writes).toEqual([]);
  });

  it('an unreadable last file is forgotten', async () => {
    localStorage.setItem('lastFile', '/n/gone.md');
    await start();
    expect(localStorage.getItem('lastFile')).toBeNull();
    expect(section.file.path).toBeNull();
  });

  it.each([
    ['the stored folder', '/kept', '/kept'],
    ['without one, the default folder', null, '/home/u'],
  ])('%s', async (_name, stored, folder) => {
    if (stored) localStorage.setItem('lastFolder', stored);
    await start();
    expect(section.file.folder).toBe(folder);
  });
});

describe('tabs and the document', () => {
  beforeEach(() => {
    files.put('/n/a.md', 'a');
    files.put('/n/b.md', 'b');
    files.put('/n/c.md', 'c');
  });

  it('a second start opens its file after the active tab and makes its folder the workspace', async () => {
    files.put('/other/x.md', 'x');
    const { container } = await start();
    await act(async () => {
      (section.file as unknown as { setFolder(f: string): void }).setFolder('/n');
    });
    files.bridge.emit('open-file', '/n/a.md');
    await settle();
    files.bridge.emit('open-file', '/other/x.md');
    await settle();
    expect(tabTitles(container)).toEqual(['/n/a.md', '/other/x.md']);
    expect(section.file.folder).toBe('/other');
    expect(markdown()).toBe('x');
  });

  it('an image tab leaves the document, its path and its file alone', async () => {
    const { container } = await start();
    files.bridge.emit('open-file', '/n/a.md');
    await settle();
    files.bridge.emit('open-file', '/n/pic.png');
    await settle(3000);
    expect(activeTitle(container)).toBe('/n/pic.png');
    expect(container.querySelector('.image-viewer')).not.toBeNull();
    expect(section.file.path).toBe('/n/a.md');
    expect(files.writes).toEqual([]);
  });

  it('after a rename through the title the tab names the new file', async () => {
    const { container } = await start();
    files.bridge.emit('open-file', '/n/a.md');
    await settle();
    const input = container.querySelector('input.document-title') as HTMLInputElement;
    expect(input.value).toBe('a');
    fireEvent.change(input, { target: { value: 'renamed' } });
    fireEvent.blur(input);
    await settle();
    expect(tabTitles(container)).toEqual(['/n/renamed.md']);
    expect(input.value).toBe('renamed');
    expect(files.text('/n/renamed.md')).toBe('a');
  });

  it('when the edits cannot be written, staying keeps the document and its tab active', async () => {
    files.put('/n/a.md', 'a', { readOnly: true });
    const { container } = await start();
    files.bridge.emit('open-file', '/n/a.md');
    await settle();
    files.bridge.emit('open-file', '/n/b.md');
    await settle();
    // Back on a, edit it; the write fails.
    fireEvent.click(container.querySelectorAll('.tabbar__tab')[0]);
    await settle();
    act(() => store.updateContent(store.blocks[0].id, 'a edited'));
    await settle(300);
    expect(section.status).toBe(
      'Not saved: the file could not be written (failed to open file at path: /n/a.md with error: Permission denied (os error 13))',
    );
    files.messageAnswers.push('Stay on the document');
    fireEvent.click(container.querySelectorAll('.tabbar__tab')[1]);
    await settle();
    expect(files.messages).toHaveLength(1);
    expect(activeTitle(container)).toBe('/n/a.md');
    expect(markdown()).toBe('a edited');
    // Closing the dialog is staying too; only the explicit answer leaves.
    fireEvent.click(container.querySelectorAll('.tabbar__tab')[1]);
    await settle();
    expect(activeTitle(container)).toBe('/n/a.md');
    files.messageAnswers.push('Leave and lose the edits');
    fireEvent.click(container.querySelectorAll('.tabbar__tab')[1]);
    await settle();
    expect(activeTitle(container)).toBe('/n/b.md');
    expect(markdown()).toBe('b');
    expect(files.text('/n/a.md')).toBe('a');
  });

  it('tab, title and editor name the same file: not text refused, not UTF-8 shown read-only, gone marked', async () => {
    files.put('/n/a.md', 'a');
    files.put('/n/blob.md', 'x', { notText: true });
    files.put('/n/latin1.md', 'caf\uFFFD', { notUtf8: true });
    const { container } = await start();
    const title = () => (container.querySelector('.document-title') as HTMLInputElement).value;
    files.bridge.emit('open-file', '/n/a.md');
    await settle();
    files.bridge.emit('open-file', '/n/blob.md');
    await settle();
    expect([tabTitles(container), activeTitle(container), title(), markdown()]).toEqual([['/n/a.md'], '/n/a.md', 'a', 'a']);
    expect(section.status).toBe('Not opened: blob.md is not a text file');
    files.bridge.emit('open-file', '/n/latin1.md');
    await settle();
    expect([activeTitle(container), title(), markdown()]).toEqual(['/n/latin1.md', 'latin1', 'caf\uFFFD']);
    expect(section.status).toBe('The file is not UTF-8: it is shown read-only and is not changed');
    files.files.delete('/n/latin1.md');
    await settle(1600);
    expect(container.querySelector('.tabbar__tab--active.tabbar__tab--gone')).not.toBeNull();
    expect(container.querySelector('.document-title--gone')).not.toBeNull();
    expect(section.status).toBe('Not on disk: the next edit writes it back');
  });

  it('inserting a sidebar image uses a path relative to the document', async () => {
    files.put('/n/notes/n.md', 'n');
    await start();
    files.bridge.emit('open-file', '/n/notes/n.md');
    await settle();
    // Through the sidebar's prop.
    const sidebar = section.sidebar as { props: { onInsertImage(p: string): void } };
    sidebar.props.onInsertImage('/n/img/a.png');
    expect(inserted).toEqual(['![](../img/a.png)']);
  });
});

describe('restoring at start', () => {
  it.each([
    ['the initial file', () => files.bridge.answer('take_initial_file', () => '/n/init.md')],
    ['the last file', () => localStorage.setItem('lastFile', '/n/init.md')],
  ])('is reported until %s is in the store', async (_name, arrange) => {
    files.put('/n/init.md', 'init');
    arrange();
    const release = files.hold('read', '/n/init.md');
    await start();
    expect(section.restoring).toBe(true);
    release();
    await settle();
    expect([section.restoring, markdown()]).toEqual([false, 'init']);
  });

  it('ends when the file to open cannot be read', async () => {
    files.bridge.answer('take_initial_file', () => '/n/gone.md');
    await start();
    expect(section.restoring).toBe(false);
  });
});

describe('the window asks before it closes', () => {
  const answers = () =>
    files.bridge.calls.filter((c) => c.cmd === 'plugin:event|emit').map((c) => (c.args as { payload: string }).payload);

  it('writes the last edit at once, then answers close', async () => {
    files.put('/n/a.md', 'a');
    await start();
    files.bridge.emit('open-file', '/n/a.md');
    await settle();
    act(() => store.updateContent(store.blocks[0].id, 'a typed'));
    files.bridge.emit('window:close-requested', null);
    await settle();
    expect(files.text('/n/a.md')).toBe('a typed');
    expect(answers()).toEqual(['close']);
  });

  it('when the write fails the user is asked, and staying keeps the window', async () => {
    files.put('/n/a.md', 'a', { readOnly: true });
    await start();
    files.bridge.emit('open-file', '/n/a.md');
    await settle();
    act(() => store.updateContent(store.blocks[0].id, 'a typed'));
    files.messageAnswers.push('Stay on the document');
    files.bridge.emit('window:close-requested', null);
    await settle();
    expect(answers()).toEqual(['asking', 'stay']);
    expect(markdown()).toBe('a typed');
    // Staying is the last button: the default, and what closing the dialog answers.
    expect(files.messages[0]).toMatchObject({
      buttons: { OkCancelCustom: ['Leave and lose the edits', 'Stay on the document'] },
    });
  });
});

describe('leaving a document that was never saved', () => {
  type Leave = 'close' | 'new' | 'open' | 'hand-over';
  type Answer = 'Save…' | 'Discard' | 'Cancel';
  const answers = () =>
    files.bridge.calls.filter((c) => c.cmd === 'plugin:event|emit').map((c) => (c.args as { payload: string }).payload);
  const sidebarOpen = (p: string) => (section.sidebar as { props: { onOpenFile(p: string): void } }).props.onOpenFile(p);
  const leave: Record<Leave, () => void> = {
    close: () => files.bridge.emit('window:close-requested', null),
    new: () => section.createNewFile(),
    open: () => sidebarOpen('/n/b.md'),
    'hand-over': () => files.bridge.emit('open-file', '/n/b.md'),
  };
  // Where each way of leaving ends when it goes on.
  const arrived: Record<Leave, string | null> = {
    close: null,
    new: '/home/u/untitled.md',
    open: '/n/b.md',
    'hand-over': '/n/b.md',
  };
  const cases = (['', 'my words'] as const).flatMap((text) =>
    (['close', 'new', 'open', 'hand-over'] as const).flatMap((how) =>
      (['Save…', 'Discard', 'Cancel'] as const).map((answer) => [text, how, answer] as [string, Leave, Answer]),
    ),
  );

  it.each(cases)('untitled %j, %s, answered %s', async (text, how, answer) => {
    files.put('/n/b.md', 'b');
    await start();
    if (text) act(() => store.updateContent(store.blocks[0].id, text));
    files.messageAnswers.push(answer);
    files.dialogSave.push('/n/saved.md');
    leave[how]();
    await settle();
    await settle();

    const asked = text !== '';
    expect(files.messages).toHaveLength(asked ? 1 : 0);
    if (asked)
      expect(files.messages[0]).toMatchObject({
        title: 'Save the new document?',
        buttons: { YesNoCancelCustom: ['Save…', 'Discard', 'Cancel'] },
      });
    const goesOn = !asked || answer !== 'Cancel';
    expect(files.text('/n/saved.md')).toBe(asked && answer === 'Save…' ? text : undefined);
    if (how === 'close') expect(answers()).toEqual(asked ? ['asking', goesOn ? 'close' : 'stay'] : ['close']);
    else {
      const savedPath = asked && answer === 'Save…' ? '/n/saved.md' : null;
      expect(section.file.path).toBe(goesOn ? arrived[how] : savedPath);
      if (!goesOn) expect(markdown()).toBe(text);
    }
    expect(files.text('/home/u/untitled.md')).toBe(how === 'new' && goesOn ? '' : undefined);
  });

  it('Discard and then a cancelled open dialog: the text stays, and closing asks again', async () => {
    await start();
    act(() => store.updateContent(store.blocks[0].id, 'my words'));
    files.messageAnswers.push('Discard', 'Cancel');
    files.dialogOpen.push(null);
    await act(() => section.file.openFile());
    files.bridge.emit('window:close-requested', null);
    await settle();
    expect(files.messages).toHaveLength(2);
    expect(answers()).toEqual(['asking', 'stay']);
    expect(markdown()).toBe('my words');
  });

  it('a cancelled save dialog stays on the document with its text', async () => {
    files.put('/n/b.md', 'b');
    await start();
    act(() => store.updateContent(store.blocks[0].id, 'my words'));
    files.messageAnswers.push('Save…');
    files.dialogSave.push(null);
    sidebarOpen('/n/b.md');
    await settle();
    expect(section.file.path).toBe(null);
    expect(markdown()).toBe('my words');
  });
});
