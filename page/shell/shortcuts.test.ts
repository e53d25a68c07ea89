import { cleanup, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { shortcutFor, shortcutWhere, useGlobalShortcuts, type ShortcutAction, type ShortcutHandlers } from './shortcuts';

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

describe('inside the terminal', () => {
  // Every shortcut of the frame, and what acts while the terminal has the focus.
  it.each<[string, string, ShortcutAction | null]>([
    ['KeyZ', 'C', null],
    ['KeyZ', 'CS', null],
    ['KeyY', 'C', null],
    ['KeyS', 'C', null],
    ['KeyS', 'CS', null],
    ['KeyO', 'C', null],
    ['KeyN', 'C', null],
    ['KeyM', 'CS', null],
    ['Backquote', 'C', 'toggleTerminal'],
    ['Backquote', 'CS', 'toggleTerminal'],
  ])('%s with %j is %j', (code, mods, action) => {
    expect(shortcutWhere(key(code, mods), true)).toBe(action);
    expect(shortcutWhere(key(code, mods), false)).toBe(shortcutFor(key(code, mods)));
  });
});

describe('the listener', () => {
  afterEach(() => {
    cleanup();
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
    const { rerender } = renderHook((h: ShortcutHandlers) => useGlobalShortcuts(h, () => false), { initialProps: first });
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

  it('leaves the keys to a focused terminal, all but the panel toggle', () => {
    const h = handlers();
    const panel = document.body.appendChild(document.createElement('section'));
    const input = panel.appendChild(document.createElement('textarea'));
    const editor = document.body.appendChild(document.createElement('textarea'));
    renderHook(() => useGlobalShortcuts(h, () => panel.contains(document.activeElement)));
    const reached: string[] = [];
    input.addEventListener('keydown', (e) => reached.push(e.code));

    input.focus();
    const press = (target: HTMLElement, code: string) => {
      const e = new KeyboardEvent('keydown', { code, ctrlKey: true, bubbles: true, cancelable: true });
      target.dispatchEvent(e);
      return e.defaultPrevented;
    };
    const prevented = ['KeyZ', 'KeyS', 'KeyO', 'KeyN', 'Backquote'].map((code) => press(input, code));
    expect(prevented).toEqual([false, false, false, false, true]);
    expect(reached).toEqual(['KeyZ', 'KeyS', 'KeyO', 'KeyN', 'Backquote']);
    expect([h.undo, h.save, h.open, h.newFile].map((f) => f.mock.calls.length)).toEqual([0, 0, 0, 0]);
    expect(h.toggleTerminal).toHaveBeenCalledTimes(1);

    editor.focus();
    expect(press(editor, 'KeyZ')).toBe(true);
    expect(h.undo).toHaveBeenCalledTimes(1);
  });
});
