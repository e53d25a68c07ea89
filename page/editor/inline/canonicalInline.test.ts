import { describe, expect, it } from 'vitest';
import { rewriteTyped } from './canonicalInline';
import { shownMarks } from './shownMarks';

// [case, source, typed at (a source offset), typed, written anew]
const REWRITTEN: [string, string, number, string, string | null][] = [
  ['a link keeps its address and title', '[a*b](u "t") *x**y*****z**', 21, 'n', '[a\\*b](u "t") _x**y**\\*n\\*\\*z\\*_'],
  [
    'an image, a tag pair and an entity stay as written',
    '![i](p.png) <b>c</b> &amp; *x**y*****z**',
    35,
    'n',
    '![i](p.png) <b>c</b> &amp; _x**y**\\*n\\*\\*z\\*_',
  ],
  ['an escape stays an escape', '\\* *x**y*****z**', 11, 'n', '\\* _x**y**\\*n\\*\\*z\\*_'],
  ['typed inside bold it is bold', '**ab**', 3, 'n', '**anb**'],
  ['typed inside code it is code, the fence longer than its backticks', '`a``b` c', 3, ' ', '``a` `b`` c'],
  ['spaces at the edges of italic go outside its markers', '*a* b', 2, ' ', '*a*  b'],
  ['like spans side by side are written as one', '*a*_b_ *c**', 2, 'n', '*anb* *c*\\*'],
  ['italic inside italic is one italic', '*a _b_ c*', 5, 'n', '*a bn c*'],
  ['no markup shows a space inside an autolink', '<http://y>', 5, ' ', null],
];

describe('writing a block anew with typed text', () => {
  it.each(REWRITTEN)('%s', (_name, source, at, text, expected) => {
    expect(rewriteTyped(source, at, text)?.content ?? null).toBe(expected);
  });
});

// [case, one source, another, whether they look the same]
const LOOKS: [string, string, string, boolean][] = [
  ['stars and underscores', '*a* __b__', '_a_ **b**', true],
  ['a tag and the markdown it renders as', '<em>a</em> <strong>b</strong> <del>c</del>', '*a* **b** ~~c~~', true],
  ['italic inside italic and one italic', '*a _b_*', '*a b*', true],
  ['italic over one more letter', '*a*b', '*ab*', false],
  ['bold and italic', '**a**', '*a*', false],
  ['links to other addresses', '[a](u)', '[a](v)', false],
  ['italic on a space only', '*a* *b*', '*a b*', true],
  ['one image and another', '![i](p.png)', '![i](q.png)', false],
];

describe('what shown text looks like', () => {
  it.each(LOOKS)('%s', (_name, one, another, same) => {
    const [a, b] = [shownMarks(one), shownMarks(another)];
    expect(a.text).toBe(b.text);
    expect(a.marks.join(' / ') === b.marks.join(' / ')).toBe(same);
  });
});
