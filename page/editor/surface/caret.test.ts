import { afterEach, describe, expect, it, vi } from 'vitest';
import { newBlock, type Block } from '../model/block';
import { readPageSelection } from './caret';
import { registerSurface } from './editingSurface';
import { placeAskedCaret, writeBlockFace } from './blockWriter';

// Rows of an editor, each with a rendered editable element of its block.
function mountRows(blocks: Block[]): { inner: HTMLElement; els: HTMLElement[] } {
  const inner = document.createElement('div');
  const els = blocks.map((block) => {
    const row = document.createElement('div');
    row.setAttribute('data-block-id', block.id);
    const el = document.createElement('p');
    el.className = 'block';
    el.contentEditable = 'true';
    el.tabIndex = 0;
    row.append(el);
    inner.append(row);
    registerSurface(el, {
      state: 'rendered',
      source: () => block.content,
      hiddenPrefix: () => 0,
      literal: false,
      locked: () => false,
    });
    return el;
  });
  document.body.append(inner);
  blocks.forEach((b, i) => writeBlockFace(els[i], b, (src) => src));
  return { inner, els };
}

afterEach(() => {
  document.body.replaceChildren();
});

describe('the page’s selection read back as the store holds it', () => {
  const blocks = [newBlock('p', 'a **b** c'), newBlock('p', 'two')];

  it('a caret on the rendered face: its source offset in its block', () => {
    const { inner, els } = mountRows(blocks);
    placeAskedCaret(els[0], blocks[0].content, { offset: 8 });
    expect(readPageSelection(inner)).toEqual({
      anchor: { blockId: blocks[0].id, offset: 8 },
      head: { blockId: blocks[0].id, offset: 8 },
    });
  });

  it('a selection across blocks: each end in its own block, anchor first as drawn', () => {
    const { inner, els } = mountRows(blocks);
    // Before "c", after the bold text and its closing marker.
    window.getSelection()!.setBaseAndExtent(els[1].firstChild!, 2, els[0].lastChild!, 1);
    expect(readPageSelection(inner)).toEqual({
      anchor: { blockId: blocks[1].id, offset: 2 },
      head: { blockId: blocks[0].id, offset: 8 },
    });
  });

  // Every Range a page makes stays live until collected, and each one slows every later change of the page.
  it('placing and reading the caret again and again, on either face, makes no Range per read', () => {
    const { inner, els } = mountRows(blocks);
    const made = vi.spyOn(document, 'createRange');
    try {
      for (let i = 0; i < 20; i++) {
        placeAskedCaret(els[0], blocks[0].content, null);
        expect(readPageSelection(inner)?.head).toEqual({ blockId: blocks[0].id, offset: 9 });
        placeAskedCaret(els[0], blocks[0].content, { offset: 2 });
        expect(readPageSelection(inner)?.head).toEqual({ blockId: blocks[0].id, offset: 2 });
      }
      writeBlockFace(els[1], blocks[1], (src) => src, true);
      for (let i = 0; i < 20; i++) {
        window.getSelection()!.collapse(els[1], 1);
        expect(readPageSelection(inner)?.head).toEqual({ blockId: blocks[1].id, offset: 3 });
      }
      expect(made.mock.calls.length).toBeLessThanOrEqual(1);
    } finally {
      made.mockRestore();
    }
  });

  it('a selection outside the editor, or none: no selection in it', () => {
    const { inner } = mountRows(blocks);
    const outside = document.createElement('span');
    outside.textContent = 'elsewhere';
    document.body.append(outside);
    window.getSelection()!.collapse(outside.firstChild!, 1);
    expect(readPageSelection(inner)).toBeNull();
    window.getSelection()!.removeAllRanges();
    expect(readPageSelection(inner)).toBeNull();
  });
});
