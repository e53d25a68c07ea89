import { describe, expect, it } from 'vitest';
import { oneLine, typedLine } from './pasteText';
import { splitEdges } from './keys/formatting';

describe('typedLine: a pasted line as typed after Enter', () => {
  const CASES: [string, ReturnType<typeof typedLine>][] = [
    ['# Title', { type: 'h1', content: 'Title' }],
    ['- item', { type: 'ul', content: 'item' }],
    ['1. first', { type: 'ol', content: 'first' }],
    ['[ ] task', { type: 'todo', content: 'task' }],
    ['> Plan', { type: 'toggle', content: 'Plan' }],
    ['> ', { type: 'toggle', content: '' }],
    ['---', { type: 'divider', content: '' }],
    ['```', { type: 'code', content: '' }],
    ['#no space', null],
    ['plain', null],
    ['', null],
  ];
  it.each(CASES)('%j', (line, expected) => {
    expect(typedLine(line)).toEqual(expected);
  });

  it('a table cell gets its line breaks as spaces', () => {
    expect(oneLine('a\nb\n\nc')).toBe('a b  c');
  });
});

describe('splitEdges: white space stays outside the markers', () => {
  const CASES: [string, [string, string, string]][] = [
    ['word ', ['', 'word', ' ']],
    [' two words\t', [' ', 'two words', '\t']],
    ['x', ['', 'x', '']],
    ['   ', ['   ', '', '']],
    ['\u00a0a\u00a0', ['\u00a0', 'a', '\u00a0']],
  ];
  it.each(CASES)('%j', (text, parts) => {
    expect(splitEdges(text)).toEqual(parts);
  });
});
