import { describe, expect, it } from 'vitest';
import { dirname, initialTheme, shortenCwd, TERMINAL_THEMES, terminalTools, toolOf } from './terminalTools';

describe('terminal tools and helpers', () => {
  it.each([
    ['light', 'light'],
    ['dark', 'dark'],
    ['Light', 'dark'],
    [null, 'dark'],
    ['', 'dark'],
  ])('a stored theme %j starts %s', (stored, theme) => {
    expect(initialTheme(stored)).toBe(theme);
  });

  it('both palettes carry all 21 colours, and they differ', () => {
    const keys = Object.keys(TERMINAL_THEMES.dark);
    expect(keys).toHaveLength(21);
    expect(Object.keys(TERMINAL_THEMES.light)).toEqual(keys);
    expect(TERMINAL_THEMES.light.background).toBe('#ffffff');
    expect(TERMINAL_THEMES.dark.background).toBe('#1e1e1e');
  });

  it.each([
    ['x'.repeat(60), 'x'.repeat(60)],
    ['a' + 'x'.repeat(60), '…' + 'x'.repeat(58)],
    ['/short', '/short'],
  ])('shortenCwd of %#', (path, shown) => {
    expect(shortenCwd(path)).toBe(shown);
    expect(shortenCwd(path).length).toBeLessThanOrEqual(60);
  });

  it.each([
    ['notes.md', 'notes.md'],
    ['/notes.md', '/notes.md'],
    ['/home/u/notes.md', '/home/u'],
    ['C:\\docs\\notes.md', 'C:\\docs'],
  ])('dirname(%j) is %j', (path, folder) => {
    expect(dirname(path)).toBe(folder);
  });

  it('labels the default tool by the shell that runs, keeps the ids, and falls back to the first tool', () => {
    const tools = terminalTools('bash');
    expect(tools.map((t) => t.id)).toEqual(['powershell', 'cmd', 'claude', 'codex', 'gemini']);
    expect(tools.map((t) => t.label)).toEqual(['bash', 'sh', 'Claude Code', 'Codex', 'Gemini CLI']);
    expect(toolOf(tools, 'gemini').label).toBe('Gemini CLI');
    expect(toolOf(tools, 'nope').id).toBe('powershell');
    expect(terminalTools('')[0].label).toBe('shell');
  });
});
