import { describe, expect, it } from 'vitest';
import { replaceSelection } from './selectionReplace';

// [source, selected source text (its first occurrence), typed text, result]
const CASES: [string, string, string, string][] = [
  ['hello **world** end', 'o **wor', 'X', 'hellX**ld** end'],
  ['hello **world** end', 'o **wor', '', 'hell**ld** end'],
  ['hello **world** end', 'rld** e', '', 'hello **wo**nd'],
  ['hello **world** end', '**world', 'X', 'hello X end'],
  ['hello **world** end', 'world', 'X', 'hello **X** end'],
  ['hello **world** end', 'o **world** e', 'X', 'hellXnd'],
  ['a *b* c', ' *b', 'X', 'aX c'],
  ['a _bc_ d', ' _b', '', 'a_c_ d'],
  ['x ~~gone~~ y', 'x ~~go', 'X', 'X~~ne~~ y'],
  ['a `code` b', 'de` ', 'X', 'a `coX`b'],
  ['see [the link](u) now', 'e [the l', 'X', 'seX[ink](u) now'],
  ['see [the link](u) now', 'nk](u) n', '', 'see [the li](u)ow'],
  ['see [the link](u) now', '[the link', 'X', 'see X now'],
  ['[a](http://old)', 'old', 'new', '[a](http://new)'],
  ['a ![cat](c.png) b', 'a ![ca', '', '![t](c.png) b'],
  ['a ![cat](c.png) b', ' ![cat](c.png)', '', 'a b'],
  ['a \\*b\\* c', ' \\*', 'X', 'aXb\\* c'],
  ['a \\*b', 'a \\', 'X', 'X\\*b'],
  ['x <b>bold</b> y', 'x <b>bo', 'Z', 'Z<b>ld</b> y'],
  ['x <img src="a.png"> y', 'x <img', '', '<img src="a.png"> y'],
  ['**a *b* c** d', '*b* c** d', '', '**a** '],
  ['**a *b* c** d', 'b* c', 'X', '**a X** d'],
  ['x <b>bold</b> y', '<b>bold</b>', '', 'x  y'],
  ['x <img src="a.png"> y', ' <img src="a.png">', '', 'x y'],
  ['plain text', 'ain te', 'X', 'plXxt'],
  // What is left of bold text starting or ending in a blank keeps its markers around the word only.
  ['**note *sky*** [plan](u)', '**note', '', ' ***sky*** [plan](u)'],
  ['x **one two** y', 'two** y', '', 'x **one** '],
];

describe('replaceSelection', () => {
  it.each(CASES)('%s: %s -> %s', (source, selected, typed, expected) => {
    const from = source.indexOf(selected);
    expect(from).toBeGreaterThanOrEqual(0);
    const { content, caret } = replaceSelection(source, from, from + selected.length, typed);
    expect(content).toBe(expected);
    expect(content.slice(caret - typed.length, caret)).toBe(typed);
  });

  it('takes the range in either direction and clamps it', () => {
    expect(replaceSelection('hello **world** end', 11, 4, 'X').content).toBe('hellX**ld** end');
    expect(replaceSelection('abc', 1, 99, '').content).toBe('a');
  });
});

describe('typing over a selection takes the markup of its first character', () => {
  // [source, selected source text, where its first shown character stands, typed, result]
  it.each<[string, string, string, string]>([
    ['Use `detectProvider()` to re-run.', '`detectProvider', 'NEW', 'Use `NEW()` to re-run.'],
    ['Some **bold words** here.', '**bold', 'NEW', 'Some **NEW words** here.'],
    ['See [linked](https://example.com) alone.', '[linked', 'NEW', 'See [NEW](https://example.com) alone.'],
    ['a **bold** b', '**bold', 'é', 'a **é** b'],
    ['x *a* **b** y', '*a* **b', 'Z', 'x *Z* y'],
  ])('%s: %s', (source, selected, typed, expected) => {
    const from = source.indexOf(selected);
    const at = from + /^[*`[_~]*/.exec(selected)![0].length;
    const { content, caret } = replaceSelection(source, from, from + selected.length, typed, at);
    expect(content).toBe(expected);
    expect(content.slice(caret - typed.length, caret)).toBe(typed);
  });
});
