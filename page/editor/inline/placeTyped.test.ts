import { describe, expect, it } from 'vitest';
import { placeTyped } from './placeTyped';

// [source, caret (a source offset), typed, where it goes]
const CASES: [string, string, number, string, number | null][] = [
  ['a space at the end of a bold span goes after its closer', '**new**[1](u)', 5, ' ', 7],
  ['a space at the end of bold text before plain text', 'a **b**c', 5, ' ', 7],
  ['a letter at the end of a bold span stays inside it', '**new**[1](u)', 5, 'x', 5],
  ['a space inside bold text stays where typed', '**ne w**', 4, ' ', 4],
  ['a space at the end of nested emphasis leaves both', '**a *b*** c', 7, ' ', 9],
  ['a space at the end of the text', '**a**', 5, ' ', 5],
  ['a space before a code span closer', 'x `c` y', 4, ' ', 4],
  ['a letter after an intraword italic ending in a link goes inside it', 'be*ta [red](u)*', 15, 'H', 14],
];

describe('placeTyped', () => {
  it.each(CASES)('%s', (_name, source, at, text, expected) => {
    expect(placeTyped(source, at, text)).toBe(expected);
  });
});
