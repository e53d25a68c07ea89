import { describe, expect, it } from 'vitest';
import { closeTabAt, parseStoredIndex, parseStoredTabs, renameTab, showTab, type OpenTab } from './tabs';
import { cleanFileName, attachmentBase, isImagePath, titleFromPath } from './paths';

const md = (path: string): OpenTab => ({ path, kind: 'md' });
const tabs = (...names: string[]) => names.map((n) => (isImagePath(n) ? { path: n, kind: 'image' as const } : md(n)));

describe('closing a tab', () => {
  it.each([
    ['the active third of four: the tab now third', ['a', 'b', 'c', 'd'], 2, 2, ['a', 'b', 'd'], 2],
    ['the active last of three: the one before', ['a', 'b', 'c'], 2, 2, ['a', 'b'], 1],
    ['one before the active: the same tab stays active', ['a', 'b', 'c'], 2, 0, ['b', 'c'], 1],
    ['one after the active: the index stays', ['a', 'b', 'c'], 0, 2, ['a', 'b'], 0],
    ['the only tab: none active', ['a'], 0, 0, [], -1],
    ['an index outside the list: nothing', ['a'], 0, 3, ['a'], 0],
  ])('%s', (_name, names, active, close, left, newActive) => {
    const next = closeTabAt({ tabs: tabs(...names), activeIdx: active }, close);
    expect(next.tabs.map((t) => t.path)).toEqual(left);
    expect(next.activeIdx).toBe(newActive);
  });
});

describe('showing a tab', () => {
  it.each([
    ['a new tab goes right after the active one', ['a', 'b', 'c'], 0, 'x', ['a', 'x', 'b', 'c'], 1],
    ['without an active tab it goes at the end', ['a', 'b'], -1, 'x', ['a', 'b', 'x'], 2],
    ['an index past the list counts as none active', ['a'], 5, 'x', ['a', 'x'], 1],
    ['an existing tab is selected, none added', ['a', 'b', 'c'], 0, 'c', ['a', 'b', 'c'], 2],
  ])('%s', (_name, names, active, path, after, newActive) => {
    const next = showTab({ tabs: tabs(...names), activeIdx: active }, md(path));
    expect(next.tabs.map((t) => t.path)).toEqual(after);
    expect(next.activeIdx).toBe(newActive);
  });

  it('a markdown path and an image path are different tabs even for the same text', () => {
    const next = showTab({ tabs: [{ path: 'p', kind: 'image' }], activeIdx: 0 }, md('p'));
    expect(next.tabs).toHaveLength(2);
  });

  it('after a rename the tab names the new file, in its place', () => {
    const next = renameTab({ tabs: tabs('a', 'b.md', 'c'), activeIdx: 0 }, 'b.md', 'n.md');
    expect(next).toEqual({ tabs: tabs('a', 'n.md', 'c'), activeIdx: 1 });
  });
});

describe('stored tabs', () => {
  it.each([
    ['a valid list', '[{"path":"/a.md","kind":"md"},{"path":"/b.png","kind":"image"}]', 2],
    ['not JSON', '[{', 0],
    ['JSON null', 'null', 0],
    ['an object', '{"path":"/a.md","kind":"md"}', 0],
    ['a path that is not text', '[{"path":3,"kind":"md"}]', 0],
    ['an unknown kind', '[{"path":"/a.md","kind":"pdf"}]', 0],
    ['a null element', '[null]', 0],
    ['nothing stored', null, 0],
  ])('%s', (_name, text, count) => {
    expect(parseStoredTabs(text)).toHaveLength(count);
  });

  it.each([
    [null, 0],
    ['2', 2],
    ['-1', -1],
    ['abc', 0],
  ])('index %j reads as %d', (text, n) => expect(parseStoredIndex(text)).toBe(n));
});

describe('path rules', () => {
  it.each([
    ['notes', 'notes.md'],
    ['  notes  ', 'notes.md'],
    ['a/b:c', 'abc.md'],
    ['Report.MARKDOWN', 'Report.MARKDOWN'],
    ['x.Md', 'x.Md'],
    ['???', null],
    ['   ', null],
  ])('rename %j gives %j', (name, clean) => expect(cleanFileName(name)).toBe(clean));

  it.each([
    ['/d/Notes.MD', 'Notes'],
    ['C:\\d\\a.markdown', 'a'],
    ['/d/a.txt', 'a.txt'],
    [null, ''],
  ])('title of %j is %j', (path, title) => expect(titleFromPath(path)).toBe(title));

  it.each([
    ['C:\\docs\\My notes.md', 'My_notes'],
    ['/d/.md', 'doc'],
    ['/d/заметки v2.md', 'заметки_v2'],
    ['/d/' + 'x'.repeat(50) + '.md', 'x'.repeat(40)],
    ['/d/a.b.md', 'a_b'],
  ])('attachment base of %j is %j', (path, base) => expect(attachmentBase(path)).toBe(base));
});
