import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { DRAG_REGION_ATTR, useDragRegionDoublePress } from './dragRegion';

const toggleMaximize = vi.fn(() => Promise.resolve());
vi.mock('../host/core', () => ({ isHosted: () => true }));
vi.mock('../host/plugins', () => ({ loadWebview: () => Promise.resolve({ toggleMaximize }) }));

function Bar() {
  useDragRegionDoublePress();
  return (
    <header {...{ [DRAG_REGION_ATTR]: '' }}>
      <span>title</span>
      <button>File</button>
    </header>
  );
}

afterEach(() => {
  cleanup();
  toggleMaximize.mockClear();
});

describe('a double press on the title bar', () => {
  const cases: [string, string, string, boolean][] = [
    ['both on the bare bar toggles maximize', 'title', 'title', true],
    ['both on a control are the control’s', 'File', 'File', false],
    ['a first press on a control, the second on the bar, toggles nothing', 'File', 'title', false],
    ['a first press on the bar, the second on a control, toggles nothing', 'title', 'File', false],
  ];
  it.each(cases)('%s', async (_, first, second, toggles) => {
    render(<Bar />);
    const at = (text: string) => screen.getByText(text);
    fireEvent.mouseDown(at(first), { button: 0, detail: 1 });
    fireEvent.mouseUp(at(first), { button: 0, detail: 1 });
    fireEvent.mouseDown(at(second), { button: 0, detail: 2 });
    fireEvent.mouseUp(at(second), { button: 0, detail: 2 });
    fireEvent.doubleClick(at(second), { button: 0, detail: 2 });
    await new Promise((r) => setTimeout(r, 0));
    expect(toggleMaximize).toHaveBeenCalledTimes(toggles ? 1 : 0);
  });
});
