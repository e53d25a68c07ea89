import { describe, expect, it } from 'vitest';
import { shownName } from './shownName';

describe('shownName', () => {
  it.each([
    ['invoice\u202Egnp.md', 'invoice<U+202E>gnp.md'],
    ['a\u202Ab\u202Bc\u202Cd\u202De', 'a<U+202A>b<U+202B>c<U+202C>d<U+202D>e'],
    ['\u2066x\u2067y\u2068z\u2069', '<U+2066>x<U+2067>y<U+2068>z<U+2069>'],
    ['l\u200Er\u200Fa\u061C', 'l<U+200E>r<U+200F>a<U+061C>'],
    ['/home/u/\u202Edm.exe/notes.md', '/home/u/<U+202E>dm.exe/notes.md'],
    ['a\u001B[31mred.md', 'a<U+001B>[31mred.md'],
    ['bell\u0007.md', 'bell<U+0007>.md'],
    ['del\u007F.md', 'del<U+007F>.md'],
    ['c1\u009B2J\u0085.md', 'c1<U+009B>2J<U+0085>.md'],
    ['two\nlines\r.md', 'two<U+000A>lines<U+000D>.md'],
    ['tab\there\u0000.md', 'tab<U+0009>here<U+0000>.md'],
    ['ls\u2028ps\u2029.md', 'ls<U+2028>ps<U+2029>.md'],
    ['caf\u00E9 \u00A0.md', 'caf\u00E9 \u00A0.md'],
    ['שלום.md', 'שלום.md'],
    ['plain name.md', 'plain name.md'],
  ])('%j shows as %j', (name, shown) => {
    expect(shownName(name)).toBe(shown);
  });
});
