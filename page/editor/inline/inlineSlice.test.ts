import { describe, expect, it } from 'vitest';
import { replaceSelection } from './selectionReplace';
import { splitInline } from './splitInline';
import { inlineSlice, insertInline, joinInline } from './inlineSlice';

// [source, from, to, the slice's markdown]
const SLICES: [string, number, number, string][] = [
  ['move [this](https://x.org/m) and more', 5, 10, '[this](https://x.org/m)'],
  ['dup **strong** text', 4, 12, '**strong**'],
  ['hello **world** end', 9, 17, '**orld** e'],
  ['hello **world** end', 9, 12, '**orl**'],
  ['see [the link](u) now', 2, 8, 'e [the](u)'],
  ['pic ![](x.png) after', 2, 14, 'c ![](x.png)'],
  ['a `code` b', 3, 6, '`cod`'],
  ['x ~~del~~ y', 0, 6, 'x ~~de~~'],
  ['plain words', 2, 7, 'ain w'],
];

describe('inlineSlice: the markdown of a selected range', () => {
  it.each([...SLICES, ['a *b **c** d* e', 3, 10, '*b **c***'] as const])('%j [%i, %i)', (source, from, to, slice) => {
    expect(inlineSlice(source, from, to)).toBe(slice);
  });

  it.each(SLICES)('cut from %j [%i, %i) and put back at the same place gives the source again', (source, from, to) => {
    const cut = replaceSelection(source, from, to, '');
    expect(insertInline(cut.content, cut.caret, inlineSlice(source, from, to)).content).toBe(source);
  });
});

describe('joinInline and insertInline', () => {
  const JOINS: [string, string, string, number][] = [
    ['**w**', '**orl**', '**worl**', 3],
    ['[the](u)', '[ link](u)', '[the link](u)', 4],
    ['[a](u)', '[b](v)', '[a](u)[b](v)', 6],
    ['<http://a>', '<http://b>', '<http://a><http://b>', 10],
    ['a \\*', '\\*b', 'a \\*\\*b', 4],
    ['*a*', '**b**', '*a***b**', 3],
    ['*r* ', '*worded*', '*r worded*', 3],
    ['**beta *tw***', '***o***', '**beta *two***', 10],
    ['**note**', ' ***sky*** end', '**note *sky*** end', 6],
    // Stars shown as text stay text: escaped where the join would pair them.
    ['a *', 'b*', 'a \\*b*', 4],
    ['*x', '*y* z', '\\*x*y* z', 3],
    ['a*', '*b*', 'a\\**b*', 3],
    ['**p** ***', '\\***', '**p** ******', 9],
  ];
  it.each(JOINS)('%j + %j', (left, right, text, at) => {
    expect(joinInline(left, right)).toEqual({ text, at });
  });

  it.each([
    ['*r worded* x', 3],
    ['a [the link](u) b', 9],
    ['**a *b c* d**', 6],
    ['x ~~gone~~ y', 6],
    ['**beta *two***', 10],
    ['**note *sky*** end', 6],
  ] as const)('%j split at %i as Enter splits it joins back whole', (source, at) => {
    const { head, tail } = splitInline(source, at);
    expect(joinInline(head, tail).text).toBe(source);
  });

  it('plain text goes in as typed, inside the markup around the caret', () => {
    expect(insertInline('a **bd** c', 5, 'xy')).toEqual({ content: 'a **bxyd** c', caret: 7 });
  });

  it('a piece with markup keeps its own: bold pasted into italic closes and reopens it', () => {
    expect(insertInline('*ab*', 2, '**x**')).toEqual({ content: '*a***x***b*', caret: 8 });
  });
});
