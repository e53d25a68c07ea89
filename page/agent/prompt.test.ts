import { describe, expect, it } from 'vitest';
import { makeTranslator } from '../i18n';
import {
  buildPrompt,
  docFileName,
  quoteSelection,
  selectionButtonLabel,
  selectionButtonTooltip,
  workspaceFolderOf,
} from './prompt';

const en = makeTranslator('en');

describe('file names and folders', () => {
  it.each([
    ['C:\\docs\\notes.md', 'notes.md'],
    ['/home/u/docs/notes.md', 'notes.md'],
    ['notes.md', 'notes.md'],
    ['C:\\docs\\', null],
    ['', null],
    [null, null],
  ])('docFileName(%j) is %j', (path, name) => {
    expect(docFileName(path)).toBe(name);
  });

  it.each([
    ['C:\\docs\\notes.md', null, 'C:\\docs'],
    ['C:\\notes.md', null, 'C:'],
    ['/home/u/notes.md', null, '/home/u'],
    ['notes.md', null, 'notes.md'],
    ['C:\\docs\\', null, 'C:\\docs\\'],
    [null, 'D:\\work', 'D:\\work'],
    ['', '/work', '/work'],
    [null, null, null],
  ])('workspace folder of %j (folder %j) is %j', (path, folder, expected) => {
    expect(workspaceFolderOf(path, folder)).toBe(expected);
  });
});

describe('quoted selections and prompts', () => {
  it.each([
    ['ab\ncd', '> ab\n> cd\n\n'],
    ['a\r\nb', '> a\r\n> b\n\n'],
    ['x', '> x\n\n'],
  ])('quoteSelection(%j)', (text, quoted) => {
    expect(quoteSelection(text)).toBe(quoted);
  });

  it('builds each kind from the popup selection', () => {
    const source = { path: 'C:\\docs\\notes.md', blockType: 'h2', text: 'Intro\nPlan' };
    const head = '> From file "notes.md" (block h2):\n> Intro\n> Plan\n\n';
    expect(buildPrompt('explain', source, en)).toBe(head + 'Explain this fragment in simple words.\n');
    expect(buildPrompt('rephrase', source, en)).toBe(head + 'Rephrase this fragment: make it clearer and more concise.\n');
    expect(buildPrompt('raw', source, en)).toBe(head);
    expect(buildPrompt('raw', { path: null, blockType: 'p', text: 'x' }, en)).toBe('> Selection (block p):\n> x\n\n');
    expect(buildPrompt('raw', { path: 'C:\\docs\\', blockType: 'p', text: 'x' }, en)).toBe('> Selection (block p):\n> x\n\n');
    expect(buildPrompt('explain', null, en)).toBe('');
  });

  it.each([
    ['a'.repeat(32), 'a'.repeat(32)],
    ['a'.repeat(33), 'a'.repeat(32) + '…'],
    ['one\n\ttwo  three', 'one two three'],
  ])('selection button label of %j', (text, label) => {
    expect(selectionButtonLabel(text)).toBe(label);
  });

  it('the tooltip holds at most 300 code units', () => {
    expect(selectionButtonTooltip('b'.repeat(400))).toBe('b'.repeat(300));
  });
});
