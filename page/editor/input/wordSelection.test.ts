import { describe, expect, it } from 'vitest';
import { wordAround } from './wordSelection';

describe('wordAround', () => {
  // [text, offset, word or null]
  const CASES: [string, number, string | null][] = [
    ['foo_bar-baz', 5, 'foo_bar'],
    ['foo_bar-baz', 7, 'foo_bar'],
    ['foo_bar-baz', 8, 'baz'],
    ['a  b', 2, null],
    ['слово123 x', 3, 'слово123'],
    ['x ２番目 y', 3, '２番目'],
    ['word', 0, 'word'],
    ['word', 4, 'word'],
    ['', 0, null],
    ['a-b', 1, 'a'],
  ];
  it.each(CASES)('%j at %i gives %j', (text, offset, word) => {
    const range = wordAround(text, offset);
    expect(range ? text.slice(range[0], range[1]) : null).toBe(word);
  });
});
