import { describe, expect, it } from 'vitest';
import { pasteSafeText } from './pasteText';

describe('text the page pastes into the terminal', () => {
  it.each([
    ['lines become spaces without bracketed paste', 'a\necho PWNED > x\n', false, 'a echo PWNED > x '],
    ['CR LF and CR alike', 'a\r\nb\rc', false, 'a b c'],
    ['line breaks stay inside a bracketed paste', 'a\nb\n', true, 'a\nb\n'],
    ['an escape cannot close the bracket early', 'a\x1b[201~\nrm -rf x\n', true, 'a[201~\nrm -rf x\n'],
    ['control keys are dropped, tabs kept', 'a\x03\x04\tb\x7f', false, 'a\tb'],
  ])('%s', (_name, text, bracketed, sent) => {
    expect(pasteSafeText(text, bracketed)).toBe(sent);
  });
});
