import { afterEach, describe, expect, it } from 'vitest';
import { newBlock, type Block } from '../model/block';
import type { CaretPlace } from '../model/documentStore';
import { caretOffsetIn } from './caret';
import { registerSurface, surfaceOf } from './editingSurface';
import { placeAskedCaret, writeBlockFace } from './blockWriter';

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
});
