import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useEffect, useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { EditorErrorBoundary, mayRemount } from './EditorErrorBoundary';

const texts = { title: 'The editor failed', retry: 'Try again', markdownHint: 'Markdown mode' };

describe('mayRemount', () => {
  it.each<[number[], number, boolean]>([
    [[], 0, true],
    [[1000, 2000], 3000, true],
    [[1000, 2000, 3000], 3500, false],
    [[1000, 2000, 3000], 6000, true],
    [[0, 100, 4999], 5000, true],
    [[0, 100, 4999], 4999, false],
  ])('after %j at %i: %s', (recent, now, ok) => expect(mayRemount(recent, now)).toBe(ok));
});

// Fails in its mount effect on its first `failures` mounts (an effect runs once
// per mount; a render may be retried by React itself).
const mounts = { count: 0, failures: 0 };
function Flaky({ text }: { text: string }) {
  useEffect(() => {
    const mountNo = ++mounts.count;
    if (mountNo <= mounts.failures) throw new Error(`render failed #${mountNo}`);
  }, []);
  return <p className="flaky">{text}</p>;
}

let clock = 0;
beforeEach(() => {
  mounts.count = 0;
  clock = 0;
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

function mount(failures: number, onMarkdownMode = () => {}) {
  mounts.failures = failures;
  const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
  const view = render(
    <EditorErrorBoundary texts={texts} onMarkdownMode={onMarkdownMode} now={() => clock}>
      <Flaky text="same document" />
    </EditorErrorBoundary>,
  );
  return { view, warn };
}

describe('the boundary', () => {
  it('remounts after one failure with one warning, and the editor comes back', () => {
    const { warn } = mount(1);
    expect(screen.getByText('same document')).toBeTruthy();
    expect(warn.mock.calls).toEqual([['[EditorErrorBoundary] caught:', 'render failed #1', '- recovering via remount']]);
  });

  it('gives up after three remounts within 5 s and shows the error, a retry and markdown mode', () => {
    const toMarkdown = vi.fn();
    const { warn } = mount(100, toMarkdown);
    expect(warn).toHaveBeenCalledTimes(3);
    expect(mounts.count).toBe(4);
    expect(screen.getByRole('alert').textContent).toContain('render failed #4');
    fireEvent.click(screen.getByText('Markdown mode'));
    expect(toMarkdown).toHaveBeenCalledTimes(1);

    mounts.failures = 0;
    act(() => void fireEvent.click(screen.getByText('Try again')));
    expect(screen.getByText('same document')).toBeTruthy();
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('keeps remounting failures that are more than 5 s apart', () => {
    mounts.failures = 0;
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    let fail: ((v: boolean) => void) | null = null;
    function Sometimes() {
      const [broken, setBroken] = useState(false);
      fail = setBroken;
      useEffect(() => {
        if (broken) throw new Error('late failure');
      }, [broken]);
      return <p>ok</p>;
    }
    render(
      <EditorErrorBoundary texts={texts} now={() => clock}>
        <Sometimes />
      </EditorErrorBoundary>,
    );
    for (let i = 0; i < 5; i++) {
      clock += 2600;
      act(() => fail!(true));
      expect(screen.getByText('ok')).toBeTruthy();
    }
    expect(warn).toHaveBeenCalledTimes(5);
    expect(screen.queryByRole('alert')).toBeNull();
  });
});
