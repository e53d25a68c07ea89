import { act, cleanup, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { newBlock } from './block';
import { useDocumentStore } from './useDocumentStore';

afterEach(cleanup);

describe('useDocumentStore', () => {
  it('starts with one empty paragraph and no focus', () => {
    const { result } = renderHook(() => useDocumentStore());
    expect(result.current.blocks).toHaveLength(1);
    expect(result.current.blocks[0]).toMatchObject({ type: 'p', content: '' });
    expect(result.current.caretAsk).toBeNull();
  });

  it('observes one event as one step, with operations seeing each other', () => {
    const { result } = renderHook(() => useDocumentStore());
    const first = newBlock('p', 'a');
    act(() => result.current.replaceAll([first]));
    act(() => {
      const id = result.current.insertAfter(first.id);
      result.current.updateContent(id, 'b');
      result.current.toggleChecked(first.id);
    });
    expect(result.current.blocks.map((b) => b.content)).toEqual(['a', 'b']);
    act(() => {
      expect(result.current.undo()).toBe(true);
    });
    expect(result.current.blocks).toEqual([first]);
    expect(result.current.rewriteCaret(result.current.blocks[0])).toBeNull();
    act(() => {
      expect(result.current.undo()).toBe(false);
    });
  });

  it('keeps the operations stable across renders', () => {
    const { result } = renderHook(() => useDocumentStore());
    const { updateContent, undo } = result.current;
    act(() => result.current.updateContent(result.current.blocks[0].id, 'x'));
    expect(result.current.updateContent).toBe(updateContent);
    expect(result.current.undo).toBe(undo);
    expect(result.current.blocks[0].content).toBe('x');
  });
});
