import { describe, expect, it } from 'vitest';
import { oneLine } from './pasteText';
import { splitEdges } from './keys/formatting';

describe('oneLine', () => {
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
