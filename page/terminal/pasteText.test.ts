import { describe, expect, it } from 'vitest';
import { pasteFilter, pasteSafeText } from './pasteText';

describe('what any paste into the terminal keeps', () => {
  it.each([
    ['an escape cannot close the bracket early', 'echo A\x1b[201~\ntouch pwned\n', 'echo A[201~\ntouch pwned\n'],
    ['nor open one', '\x1b[200~x', '[200~x'],
    ['C0 keys are dropped', 'a\x00\x03\x04\x07\x08\x0b\x0c\x1a\x1cb', 'ab'],
    ['tab, line feed and carriage return stay', 'a\tb\nc\r\nd\re', 'a\tb\nc\r\nd\re'],
    ['DEL and the C1 controls are dropped, CSI among them', 'a\x7f\x80\x9b201~\x9fb', 'a201~b'],
    ['text beyond the controls stays', 'é\u00a0€ 😀', 'é\u00a0€ 😀'],
  ])('%s', (_name, text, kept) => {
    expect(pasteFilter(text)).toBe(kept);
  });
});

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
