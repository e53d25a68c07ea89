import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { PromptGate, QUIET_MS, READY_TIMEOUT_MS } from './promptGate';

describe('prompts sent before the program is ready', () => {
  let sent: string[];
  let gate: PromptGate;
  beforeEach(() => {
    vi.useFakeTimers();
    sent = [];
    gate = new PromptGate((t) => sent.push(t));
    gate.sessionStarting();
  });
  afterEach(() => vi.useRealTimers());

  it('wait for bracketed paste, then go at once and in order', () => {
    gate.send('one');
    gate.send('two');
    gate.output(false);
    expect(sent).toEqual([]);
    gate.output(true);
    expect(sent).toEqual(['one', 'two']);
    gate.send('three');
    expect(sent).toEqual(['one', 'two', 'three']);
  });

  it('go after the first output and a quiet time, not while output goes on', () => {
    gate.send('p');
    vi.advanceTimersByTime(QUIET_MS * 3);
    expect(sent).toEqual([]);
    gate.output(false);
    vi.advanceTimersByTime(QUIET_MS - 1);
    gate.output(false);
    vi.advanceTimersByTime(QUIET_MS - 1);
    expect(sent).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(sent).toEqual(['p']);
  });

  it('go after the time-out when the program says nothing', () => {
    gate.send('p');
    vi.advanceTimersByTime(READY_TIMEOUT_MS - 1);
    expect(sent).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(sent).toEqual(['p']);
  });

  it('a restart makes new prompts wait again', () => {
    gate.output(true);
    gate.sessionStarting();
    gate.send('later');
    expect(sent).toEqual([]);
    gate.output(true);
    expect(sent).toEqual(['later']);
  });
});
