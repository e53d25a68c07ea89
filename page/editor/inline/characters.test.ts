import { describe, expect, it } from 'vitest';
import { characterAt, wellFormed, withoutLoneSurrogates, wordAt } from './characters';

describe('a character as seen', () => {
  it.each<[string, string, number, boolean, [number, number] | null]>([
    ['an emoji before the caret', 'a👍b', 3, false, [1, 3]],
    ['an emoji after the caret', 'a👍b', 1, true, [1, 3]],
    ['a ZWJ sequence whole', 'x👩‍💻', 6, false, [1, 6]],
    ['a flag whole', '🇩🇪!', 0, true, [0, 4]],
    ['a CJK Extension B ideograph', '𠀀字', 2, false, [0, 2]],
    ['a letter with its combining mark', 'e\u0301x', 2, false, [0, 2]],
    ['a skin tone modifier with its emoji', '👍🏽', 4, false, [0, 4]],
    ['a plain letter', 'ab', 1, false, [0, 1]],
    ['nothing before the start', 'ab', 0, false, null],
    ['nothing after the end', 'ab', 2, true, null],
    ['a caret between a pair takes the half on its side only as a last resort', 'a\uD83D', 2, false, [1, 2]],
  ])('%s', (_name, text, at, forward, range) => {
    expect(characterAt(text, at, forward)).toEqual(range);
  });
});

describe('a word as seen', () => {
  it.each<[string, string, number, boolean, [number, number] | null]>([
    ['the word before the caret', 'one two', 7, false, [4, 7]],
    ['the word before, with the space after it', 'one two ', 8, false, [4, 8]],
    ['the word after the caret', 'one two three', 4, true, [4, 7]],
    ['the space and the word after', 'one two', 3, true, [3, 7]],
    ['the rest of a word the caret is in', 'alphabet', 5, false, [0, 5]],
    ['an emoji between words is no word', 'ab 👍 cd', 6, false, [3, 6]],
    ['a Chinese word by the dictionary', '粗体文字', 4, false, [2, 4]],
    ['punctuation before the caret', 'one, ', 5, false, [3, 5]],
    ['nothing at the start', 'ab', 0, false, null],
  ])('%s', (_name, text, at, forward, range) => {
    expect(wordAt(text, at, forward)).toEqual(range);
  });
});

describe('text a file can hold', () => {
  it.each<[string, string, string, string]>([
    ['a lone leading half', 'Nene \uD83D y', 'Nene  y', 'Nene \uFFFD y'],
    ['a lone trailing half', '\uDC69‍💻', '‍💻', '\uFFFD‍💻'],
    ['whole pairs stay', 'a👍b', 'a👍b', 'a👍b'],
    ['two leading halves', '\uD83D\uD83D', '', '\uFFFD\uFFFD'],
  ])('%s', (_name, text, dropped, replaced) => {
    expect(withoutLoneSurrogates(text)).toBe(dropped);
    expect(wellFormed(text)).toBe(replaced);
    expect(wellFormed(text).length).toBe(text.length);
  });
});
