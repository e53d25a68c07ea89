import { describe, expect, it } from 'vitest';
import { textEdit } from './textEdit';

// 6,000 characters, none the same as its neighbour's.
const long = Array.from({ length: 6000 }, (_, i) => String.fromCharCode(97 + (i % 26))).join('');

describe('text edits', () => {
  it.each([
    ['a typed character', 'abc def', 'abc Xdef', { from: 4, to: 4, text: 'X' }],
    ['a deleted word', 'one two three', 'one three', { from: 5, to: 9, text: '' }],
    ['the same text', 'same', 'same', { from: 4, to: 4, text: '' }],
    ['from nothing', '', 'new', { from: 0, to: 0, text: 'new' }],
    ['to nothing', 'old', '', { from: 0, to: 3, text: '' }],
    ['a repeated letter', 'aaa', 'aaaa', { from: 3, to: 3, text: 'a' }],
    ['one emoji for another of the same high half', 'x \u{1F600} y', 'x \u{1F601} y', { from: 2, to: 4, text: '\u{1F601}' }],
    ['an emoji before the same low half', 'x \u{1F600}', 'x \u{1F400}', { from: 2, to: 4, text: '\u{1F400}' }],
    // Long texts are compared a chunk of 1,024 at a time.
    ['a key in a long text', long, long.slice(0, 2500) + 'X' + long.slice(2500), { from: 2500, to: 2500, text: 'X' }],
    ['a key on a chunk boundary', long, long.slice(0, 1024) + 'X' + long.slice(1024), { from: 1024, to: 1024, text: 'X' }],
    ['a key a chunk from the end', long, long.slice(0, 4976) + 'X' + long.slice(4976), { from: 4976, to: 4976, text: 'X' }],
    ['a long text cut short', long, long.slice(0, 3000), { from: 3000, to: 6000, text: '' }],
    [
      'an emoji across a chunk boundary',
      long.slice(0, 1023) + '\u{1F600}' + long.slice(1023),
      long.slice(0, 1023) + '\u{1F601}' + long.slice(1023),
      { from: 1023, to: 1025, text: '\u{1F601}' },
    ],
  ])('%s', (_name, old, next, edit) => {
    const got = textEdit(old, next);
    expect(got).toEqual(edit);
    expect(old.slice(0, got.from) + got.text + old.slice(got.to)).toBe(next);
  });
});
