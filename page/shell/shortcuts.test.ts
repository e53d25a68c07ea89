import { renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { shortcutFor, useGlobalShortcuts, type ShortcutAction, type ShortcutHandlers } from './shortcuts';

const key = (code: string, mods: string) => ({
  code,
  ctrlKey: mods.includes('C'),
  metaKey: mods.includes('M'),
  shiftKey: mods.includes('S'),
  altKey: mods.includes('A'),
});

describe('which shortcut a key is', () => {
  // mods: C ctrl, M meta, S shift, A alt
  it.each<[string, string, ShortcutAction | null]>([
    ['KeyS', 'C', 'save'],
    ['KeyS', 'M', 'save'],
    ['KeyS', 'CA', 'save'],
    ['KeyS', 'CS', 'saveAs'],
    ['KeyS', 'MS', 'saveAs'],
    ['KeyO', 'C', 'open'],
    ['KeyO', 'CS', 'open'],
    ['Backquote', 'C', 'toggleTerminal'],
    ['Backquote', 'CS', 'toggleTerminal'],
    ['KeyN', 'CS', 'newFile'],
    ['KeyZ', 'C', 'undo'],
    ['KeyZ', 'CS', 'redo'],
    ['KeyY', 'C', 'redo'],
    ['KeyY', 'CS', 'redo'],
    ['KeyM', 'CS', 'toggleMarkdownMode'],
    ['KeyM', 'C', null],
    ['KeyS', '', null],
    ['KeyS', 'S', null],
    ['KeyS', 'A', null],
    ['KeyB', 'C', null],
    ['Digit1', 'C', null],
  ])('%s with %j is %j', (code, mods, action) => expect(shortcutFor(key(code, mods))).toBe(action));
});

describe('the listener', () => {
  afterEach(() => {
    document.body.innerHTML = '';
  });

  const handlers = () =>
    Object.fromEntries(
      (['save', 'saveAs', 'open', 'toggleTerminal', 'newFile', 'undo', 'redo', 'toggleMarkdownMode'] as const).map((a) => [
        a,
        vi.fn(),
      ]),
    ) as unknown as Record<ShortcutAction, ReturnType<typeof vi.fn>> & ShortcutHandlers;

  it('acts before the focused element, keeps undo from it, lets save through and calls the latest handlers', () => {
    const first = handlers();
    const { rerender } = renderHook((h: ShortcutHandlers) => useGlobalShortcuts(h), { initialProps: first });
    const second = handlers();
    rerender(second);

    const field = document.body.appendChild(document.createElement('textarea'));
    const seen: string[] = [];
    field.addEventListener('keydown', (e) => seen.push(e.code));

    const undo = new KeyboardEvent('keydown', { code: 'KeyZ', key: 'я', ctrlKey: true, bubbles: true, cancelable: true });
    field.dispatchEvent(undo);
    const save = new KeyboardEvent('keydown', { code: 'KeyS', key: 'ы', ctrlKey: true, bubbles: true, cancelable: true });
    field.dispatchEvent(save);
    const plain = new KeyboardEvent('keydown', { code: 'KeyS', key: 's', bubbles: true, cancelable: true });
    field.dispatchEvent(plain);

    expect(first.undo).not.toHaveBeenCalled();
    expect(second.undo).toHaveBeenCalledTimes(1);
    expect(second.save).toHaveBeenCalledTimes(1);
    expect([undo.defaultPrevented, save.defaultPrevented, plain.defaultPrevented]).toEqual([true, true, false]);
    expect(seen).toEqual(['KeyS', 'KeyS']);
  });
});
