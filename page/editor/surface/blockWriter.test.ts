import { afterEach, describe, expect, it } from 'vitest';
import { newBlock, type Block } from '../model/block';
import type { CaretPlace } from '../model/documentStore';
import { caretOffsetIn } from './caret';
import { registerSurface, surfaceOf } from './editingSurface';
import { placeAskedCaret, restoreBlockFace, switchToRaw, writeBlockFace, writePendingText } from './blockWriter';

function mount(block: Block): HTMLElement {
  const el = document.createElement('p');
  el.contentEditable = 'true';
  // jsdom focuses only elements with a tab index.
  el.tabIndex = 0;
  document.body.append(el);
  registerSurface(el, {
    state: 'rendered',
    source: () => block.content,
    hiddenPrefix: () => 0,
    literal: block.type === 'code',
    locked: () => false,
  });
  return el;
}

afterEach(() => {
  document.body.replaceChildren();
});

describe('the block writer', () => {
  // [label, block, source face asked, caret place, the element's HTML, selected text, caret's source offset]
  const cases: [string, Block, boolean, CaretPlace | null, string, string, number][] = [
    ['rendered, caret at a source offset', newBlock('p', 'a **b** c'), false, { offset: 8 }, 'a <strong>b</strong> c', '', 8],
    ['rendered, no place: the end', newBlock('p', 'a **b**'), false, null, 'a <strong>b</strong>', '', 7],
    [
      'source face with a selection',
      newBlock('p', 'a **b** c'),
      true,
      { offset: 2, to: 7, face: 'source' },
      'a **b** c',
      '**b**',
      7,
    ],
    ['code is written as it is', newBlock('code', '**x**'), true, { offset: 2, face: 'source' }, '**x**', '', 2],
    ['an offset past the text stops at its end', newBlock('p', 'ab'), true, { offset: 9, face: 'source' }, 'ab', '', 2],
  ];
  it.each(cases)('%s', (_label, block, source, place, html, selected, caret) => {
    const el = mount(block);
    writeBlockFace(el, block, (src) => src, source);
    placeAskedCaret(el, block.content, place);
    expect(el.innerHTML).toBe(html);
    expect(surfaceOf(el)?.state).toBe(source && block.type !== 'code' ? 'raw' : 'rendered');
    expect(document.activeElement).toBe(el);
    expect(window.getSelection()?.toString()).toBe(selected);
    expect(caretOffsetIn(el)).toBe(caret);
  });

  it('leaves an element that shows the block already untouched', () => {
    const block = newBlock('p', 'a *b*');
    const el = mount(block);
    writeBlockFace(el, block, (src) => src);
    const node = el.firstChild;
    writeBlockFace(el, block, (src) => src);
    expect(el.firstChild).toBe(node);
  });

  // An undo while the block is edited: its source written over the source it showed.
  // [label, the block as edited, the block brought back, the element's HTML after it, the text node kept]
  const sourceRewrites: [string, Block, string, string, boolean][] = [
    ['a paragraph keeps its text node', newBlock('p', 'a **b**x'), 'a **b**', 'a **b**', true],
    ['a code block keeps its text node', newBlock('code', 'let x'), 'let', 'let', true],
    ['an emptied paragraph keeps no node', newBlock('p', 'x'), '', '', false],
  ];
  it.each(sourceRewrites)('%s', (_label, edited, content, html, kept) => {
    const el = mount(edited);
    writeBlockFace(el, edited, (src) => src, true);
    const node = el.firstChild;
    writeBlockFace(el, { ...edited, content }, (src) => src, true);
    expect(el.innerHTML).toBe(html);
    expect(el.childNodes.length).toBe(kept ? 1 : 0);
    expect(el.firstChild === node).toBe(kept);
  });

  // [label, block, the write, the element's HTML after it, its face]
  const rewrites: [string, Block, (el: HTMLElement, block: Block) => void, string, string][] = [
    ['refused typing is undone', newBlock('p', '![](x.png)'), (el, b) => restoreBlockFace(el, b, (s) => s), '<img', 'rendered'],
    ['refused typing in code is undone', newBlock('code', 'x'), (el, b) => restoreBlockFace(el, b, (s) => s), 'x', 'rendered'],
    ['pending text waits for its markup', newBlock('p', 'a **b**'), writePendingText, 'a **b**', 'pending'],
  ];
  it.each(rewrites)('%s', (_label, block, write, html, face) => {
    const el = mount(block);
    writeBlockFace(el, block, (src) => src);
    // What the engine's own edit leaves behind.
    el.append('typed');
    write(el, block);
    expect(el.innerHTML.startsWith(html) && !el.innerHTML.includes('typed')).toBe(true);
    expect(surfaceOf(el)?.state).toBe(face);
  });

  it('switches a rendered face to its source keeping the selected text selected', () => {
    const block = newBlock('p', 'a **bold** c');
    const el = mount(block);
    writeBlockFace(el, block, (src) => src);
    el.focus();
    const text = el.querySelector('strong')!.firstChild!;
    window.getSelection()?.setBaseAndExtent(text, 1, text, 4);
    expect(switchToRaw(el)).toBe(true);
    expect(el.innerHTML).toBe('a **bold** c');
    expect(window.getSelection()?.toString()).toBe('old');
  });
});
