import { describe, expect, it } from 'vitest';
import { editKeepingLiterals } from './keepLiterals';

// [case, source, from, to, text, shown afterwards, expected]
describe('an edit that keeps marker characters shown as text', () => {
  it.each<[string, string, number, number, string, string, { content: string; caret: number } | null]>([
    ['an edit that pairs nothing stays as it is', 'a *b* c*d', 7, 7, 'x', 'a b cx*d', { content: 'a *b* cx*d', caret: 8 }],
    ['a deletion that would pair a tilde escapes it', 'x ~~a~ b~~', 4, 5, '', 'x ~ b', { content: 'x ~~\\~ b~~', caret: 4 }],
    ['a letter typed before a tilde shown as text', 'x ~~a~ b~~', 5, 5, 'q', 'x aq~ b', { content: 'x ~~aq~ b~~', caret: 6 }],
    [
      'a deletion that would close strike on a tilde shown as text',
      'x ~~a~ ~~',
      6,
      7,
      '',
      'x a~',
      { content: 'x ~~a\\~~~', caret: 7 },
    ],
    ['no escape helps where the hidden markers stop pairing', '_a_ b_c', 3, 4, '', 'ab_c', null],
  ])('%s', (_name, source, from, to, text, want, expected) => {
    expect(editKeepingLiterals(source, from, to, text, want)).toEqual(expected);
  });
});
