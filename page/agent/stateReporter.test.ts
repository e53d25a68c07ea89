import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { EDIT_PAUSE_MS, StateReporter } from './stateReporter';

describe('editor-state reports', () => {
  let state: number;
  let builds: number;
  let sent: number[];
  let answers: (() => void)[];
  let reporter: StateReporter<number>;

  beforeEach(() => {
    vi.useFakeTimers();
    state = 0;
    builds = 0;
    sent = [];
    answers = [];
    reporter = new StateReporter(
      (s) => {
        sent.push(s);
        return new Promise<void>((resolve) => answers.push(resolve));
      },
      () => {
        builds++;
        return state;
      },
    );
  });
  afterEach(() => vi.useRealTimers());

  const answer = async () => {
    answers.shift()!();
    await vi.advanceTimersByTimeAsync(0);
  };

  it('edits wait for a pause and are then built once', () => {
    for (let i = 1; i <= 50; i++) {
      state = i;
      reporter.soon();
      vi.advanceTimersByTime(EDIT_PAUSE_MS - 1);
    }
    expect(sent).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(sent).toEqual([50]);
    expect(builds).toBe(1);
  });

  it('keeps one report in flight; only the newest state waits, built when it goes', async () => {
    state = 1;
    reporter.now();
    for (state = 2; state <= 40; state++) reporter.now();
    state = 40;
    expect(sent).toEqual([1]);
    expect(builds).toBe(1);
    await answer();
    expect(sent).toEqual([1, 40]);
    expect(builds).toBe(2);
    await answer();
    expect(sent).toEqual([1, 40]);
  });

  it('a rejected or throwing send does not stop later reports', async () => {
    const failing = new StateReporter<number>(
      (s) => (s === 1 ? Promise.reject('boom') : Promise.resolve(sent.push(s))),
      () => state,
    );
    state = 1;
    failing.now();
    state = 2;
    failing.now();
    await vi.advanceTimersByTimeAsync(0);
    expect(sent).toEqual([2]);
  });

  it('now() takes a pending edit along instead of sending twice', () => {
    state = 1;
    reporter.soon();
    state = 2;
    reporter.now();
    vi.advanceTimersByTime(EDIT_PAUSE_MS * 2);
    expect(sent).toEqual([2]);
  });
});
