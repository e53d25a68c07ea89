import { describe, expect, it } from 'vitest';
import { parseStoredInt, readLayout, rootClasses, sidebarWidthAt, terminalHeightAt } from './layout';

describe('a stored number', () => {
  it.each<[string | null, number]>([
    [null, 240],
    ['', 240],
    ['abc', 240],
    ['px300', 240],
    ['300px', 300],
    ['  42', 42],
    ['+7', 7],
    ['-15', -15],
    ['50', 50],
    ['12.9', 12],
    ['9999', 9999],
    ['- 5', 240],
    ['99999999999999999999', 240],
  ])('%j reads as %i', (text, value) => expect(parseStoredInt(text, 240)).toBe(value));
});

describe('the stored layout', () => {
  const layoutOf = (stored: Record<string, string>) => readLayout((k) => stored[k] ?? null);

  it('defaults with nothing stored', () => {
    expect(layoutOf({})).toEqual({
      terminalHeight: 240,
      sidebarOpen: true,
      sidebarWidth: 240,
      markdownMode: false,
      fullWidth: false,
    });
  });

  it.each<[string, Record<string, string>, Partial<ReturnType<typeof readLayout>>]>([
    ['only "0" hides the sidebar', { sidebarOpen: '0' }, { sidebarOpen: false }],
    ['"false" keeps it shown', { sidebarOpen: 'false' }, { sidebarOpen: true }],
    ['"1" turns markdown mode on', { markdownMode: '1' }, { markdownMode: true }],
    ['"true" does not', { markdownMode: 'true' }, { markdownMode: false }],
    ['" 1" does not either', { fullWidth: ' 1' }, { fullWidth: false }],
    ['"1" is full width', { fullWidth: '1' }, { fullWidth: true }],
    ['no bounds on reading', { terminalHeight: '50', sidebarWidth: '2000' }, { terminalHeight: 50, sidebarWidth: 2000 }],
  ])('%s', (_name, stored, expected) => expect(layoutOf(stored)).toMatchObject(expected));
});

describe('drag bounds', () => {
  it.each([
    [50, 160],
    [160, 160],
    [300, 300],
    [480, 480],
    [1000, 480],
  ])('sidebar at x = %i is %i wide', (x, width) => expect(sidebarWidthAt(x)).toBe(width));

  it.each([
    // [pointer y, window height, height]
    [600, 1000, 376],
    [0, 1000, 800],
    [900, 1000, 100],
    [990, 1000, 100],
    [100, 250, 100],
    [0, 250, 100],
    [0, 299, 100],
    [0, 301, 101],
  ])('terminal with the pointer at y = %i in a %i px window is %i high', (y, h, height) =>
    expect(terminalHeightAt(y, h)).toBe(height),
  );
});

describe('root classes', () => {
  const none = { terminalShown: false, terminalCollapsed: false, sidebarOpen: false, fullWidth: false };
  it.each<[Partial<typeof none>, string]>([
    [{}, 'app'],
    [{ sidebarOpen: true }, 'app app--with-sidebar'],
    [{ terminalShown: true, fullWidth: true }, 'app app--with-terminal app--fullwidth'],
    [{ terminalCollapsed: true, sidebarOpen: true }, 'app app--terminal-min app--with-sidebar'],
    [{ terminalShown: true, sidebarOpen: true, fullWidth: true }, 'app app--with-terminal app--with-sidebar app--fullwidth'],
  ])('%j gives %s', (s, classes) => expect(rootClasses({ ...none, ...s })).toBe(classes));
});
