import { describe, expect, it } from 'vitest';
import { deleteShown, deleteShownRange, deleteSource, toggleMark, type Mark } from './faceEdits';
import { parseInline } from './parseInline';
import { shownMarks, showsEdited } from './shownMarks';
import { shownUnits } from './inlineView';

const shown = (source: string) => shownUnits(parseInline(source)).text;

// A character or word as seen may be several shown units: all go, and markup they empty.
describe('deleting shown characters', () => {
  it.each<[string, string, number, number, string]>([
    ['an emoji whole', 'Nene 👍 y', 5, 7, 'Nene  y'],
    ['a flag in bold with its emptied bold', 'Flag **🇩🇪** x', 5, 9, 'Flag  x'],
    ['an ideograph in a link text, the link kept', 'Ext [𠀀字](https://x.org) k', 4, 6, 'Ext [字](https://x.org) k'],
    ['an emoji written as a numeric entity', 'a &#128077; b', 2, 4, 'a  b'],
    ['a bold word with its markers', 'Jay one **two** three', 8, 11, 'Jay one  three'],
    ['a link text with its address', 'Lark see [link](https://x.org) now', 9, 13, 'Lark see  now'],
    ['a word with bold inside it', 'Ibis a**bc**de', 5, 10, 'Ibis '],
    ['a code span with its backquotes', 'Newt run `code` now', 9, 13, 'Newt run  now'],
    ['part of a bold word keeps its markers', 'a **bold** b', 4, 6, 'a **bo** b'],
  ])('%s', (_name, source, from, to, expected) => {
    expect(deleteShownRange(source, from, to)).toEqual({ content: expected, caret: expect.any(Number) });
  });
});

describe('deleting on the source face', () => {
  it.each<[string, string, number, number, string, number]>([
    ['the last letter of bold takes its markers', 'Yak2 **b**', 7, 8, 'Yak2 ', 5],
    ['the last letter of italic', '*t* Gnu', 1, 2, ' Gnu', 0],
    ['a letter of longer bold keeps its markers', '**ab**', 2, 3, '**b**', 2],
    ['a marker goes alone: the user sees it', '**ab**', 5, 6, '**ab*', 5],
    ['emptied nested markup goes whole', 'x [**b**](u)', 5, 6, 'x ', 2],
    ['an emoji in a code span takes the span', 'a `😀` b', 3, 5, 'a  b', 2],
    ['plain text', 'abc', 1, 2, 'ac', 1],
  ])('%s', (_name, source, from, to, expected, caret) => {
    expect(deleteSource(source, from, to)).toEqual({ content: expected, caret });
  });
});

describe('deleting one shown character', () => {
  it.each<[string, string, number, string]>([
    ['the last character of a link text', 'go [here](https://x.org/u)', 6, 'go [her](https://x.org/u)'],
    ['the first character of a bold word', 'word **bold**', 5, 'word **old**'],
    ['the first character of a bold word at the start', '**Note** rest', 0, '**ote** rest'],
    ['a bold word of one character goes with its markers', 'a **b** c', 2, 'a  c'],
    ['a link of one character goes with its address', 'x [l](u) y', 2, 'x  y'],
    ['nested markup emptied goes whole', 'x [**b**](u)', 2, 'x '],
    ['an escaped character with its backslash', 'a \\* b', 2, 'a  b'],
    ['an entity as one character', 'a &amp; b', 2, 'a  b'],
    ['a character of a code span', 'a `cd` e', 3, 'a `c` e'],
    ['a footnote mark of one character goes whole', 'w[^1] x', 1, 'w x'],
    ['a character of a longer footnote id', 'w[^12] x', 2, 'w[^1] x'],
    ['strike markers stay around what is left', '~~del~~ y', 2, '~~de~~ y'],
    ['the space between two italic words joins them', 'one *plan* *x1* g', 8, 'one *planx1* g'],
    ['the space between two bold words joins them', '**a** **b**', 1, '**ab**'],
    ['a tilde shown as text stays text when the struck text before it goes', 'x ~~a~ b~~', 2, 'x ~~\\~ b~~'],
    ['a closing star the deletion puts after a space goes before it', 'Q*one *e***', 5, 'Q*one* *'],
  ])('%s', (_name, source, unit, expected) => {
    expect(deleteShown(source, unit)).toEqual({ content: expected, caret: expect.any(Number) });
    const deleted = deleteShown(source, unit) as { content: string };
    const before = shown(source);
    expect(shown(deleted.content)).toBe(before.slice(0, unit) + before.slice(unit + 1));
  });

  it.each<[string, number, number]>([
    ['pic ![](x.png) after', 4, 0],
    ['a ![i](x.png) b ![j](y.png)', 6, 1],
    ['<img src="a.png"> t', 0, 0],
  ])('an image in %s is answered by its index', (source, unit, index) => {
    expect(deleteShown(source, unit)).toEqual({ image: index });
  });
});

// With the space gone a marker stands between a letter and punctuation (or a symbol) and no longer
// opens or closes: the span is written so that it still shows, the rest as it was.
describe('deleting the space beside markup that starts or ends with punctuation', () => {
  it.each<[string, string, number, string]>([
    ['struck text starting with a quote', 'sky ~~"Zoe~~', 3, 'sky<del>"Zoe</del>'],
    ['italic text starting with an emoji', 'new *👍🏽ok*', 3, 'new<em>👍🏽ok</em>'],
    ['bold text starting with a comma', 'a **,b** c', 1, 'a<strong>,b</strong> c'],
    ['italic text ending with an emoji, the space after it', '*ok👍* x', 4, '<em>ok👍</em>x'],
    ['underscores that cannot open inside a word take stars', 'new _ok_', 3, 'new*ok*'],
    ['nested spans both open at the space', 'n ***👍ok***', 1, 'n<em>**👍ok**</em>'],
    ['the other markup of the block stays as written', '__a__ sky ~~"Z~~', 5, '__a__ sky<del>"Z</del>'],
  ])('%s', (_name, source, unit, expected) => {
    expect(deleteShown(source, unit)).toEqual({ content: expected, caret: expect.any(Number) });
    const before = shownMarks(source);
    expect(showsEdited(before, unit, unit + 1, '', expected)).toBe(true);
  });
});

describe('Ctrl+B and Ctrl+I over shown characters', () => {
  it.each<[string, string, Mark, string, string | null]>([
    ['a wholly bold word loses it', 'a **bold** b', 'strong', 'bold', 'a bold b'],
    [
      'a link text gets the mark around the whole link',
      'see [docs](https://x.org/d) now',
      'strong',
      'docs',
      'see **[docs](https://x.org/d)** now',
    ],
    ['part of a link text is marked inside it', 'see [docs](u) now', 'em', 'oc', 'see [d*oc*s](u) now'],
    ['an italic word gets bold too', 'a *it* b', 'strong', 'it', 'a ***it*** b'],
    ['a word in a code span: the mark goes around the span', 'a `code` b', 'strong', 'code', 'a **`code`** b'],
    ['a selection crossing the end of bold merges with it', 'a **bold** b', 'strong', 'old b', 'a **bold b**'],
    ['a selection crossing strike closes and opens it', 'x ~~del~~ y', 'strong', 'l y', 'x ~~de~~**~~l~~ y**'],
    ['part of a bold word loses it, the rest keeps it', 'a **bold** b', 'strong', 'ol', 'a **b**ol**d** b'],
    ['spaces at the ends stay outside', 'a word b', 'strong', ' word ', 'a **word** b'],
    ['an italic word loses italic', 'x _it_ y', 'em', 'it', 'x it y'],
    ['bold inside italic over the whole italic', 'x *a b* y', 'strong', 'a b', 'x ***a b*** y'],
    ['only white space does nothing', 'a b', 'strong', ' ', null],
    [
      'part of a bare address: the mark goes around all of it',
      'go https://x.org/a now',
      'em',
      'https',
      'go *https://x.org/a* now',
    ],
  ])('%s', (_name, source, mark, selected, expected) => {
    const text = shown(source);
    const from = text.indexOf(selected);
    const result = toggleMark(source, from, from + selected.length, mark);
    expect(result?.content ?? null).toBe(expected);
    if (result) {
      expect(shown(result.content)).toBe(text);
      expect(toggleMark(result.content, from, from + selected.length, mark)?.content, 'a second toggle').not.toBe(result.content);
    }
  });
});
