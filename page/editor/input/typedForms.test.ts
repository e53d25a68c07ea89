import { describe, expect, it } from 'vitest';
import { matchPrefix, wholeForm } from './typedForms';

describe('matchPrefix', () => {
  it.each<[string, { type: string; rest: string } | null]>([
    ['## x', { type: 'h2', rest: 'x' }],
    ['##x', null],
    ['#  two', { type: 'h1', rest: ' two' }],
    ['###### six', { type: 'h6', rest: 'six' }],
    ['- a', { type: 'ul', rest: 'a' }],
    ['* a', { type: 'ul', rest: 'a' }],
    ['+ a', { type: 'ul', rest: 'a' }],
    ['1. a', { type: 'ol', rest: 'a' }],
    ['2. x', null],
    ['[] t', { type: 'todo', rest: 't' }],
    ['[ ] t', { type: 'todo', rest: 't' }],
    ['[x] t', null],
    ['« q', { type: 'quote', rest: 'q' }],
    ['" q', { type: 'quote', rest: 'q' }],
    ['plain', null],
  ])('%j', (text, result) => expect(matchPrefix(text)).toEqual(result));
});

describe('wholeForm', () => {
  it.each<[string, string | null]>([
    ['> ', 'toggle'],
    ['\u0060\u0060\u0060', 'code'],
    ['---', 'divider'],
    ['>', null],
    ['----', null],
    ['## ', null],
    ['--- x', null],
  ])('%j', (text, type) => expect(wholeForm(text)).toBe(type));
});
