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

describe('prompts meant for an agent', () => {
  let sent: string[];
  let dropped: number;
  let gate: PromptGate;
  beforeEach(() => {
    sent = [];
    dropped = 0;
    gate = new PromptGate(
      (t) => sent.push(t),
      () => dropped++,
    );
  });

  it.each([
    ['go to an agent once it reads pastes', (g: PromptGate) => g.output(true), ['prompt', 'selection'], 0],
    [
      'are dropped when the agent ends first; a selection still goes',
      (g: PromptGate) => {
        g.agentEnded();
        g.output(true);
      },
      ['selection'],
      1,
    ],
    [
      'are dropped when a shell starts instead',
      (g: PromptGate) => {
        g.sessionStarting(false);
        g.output(true);
      },
      ['selection'],
      1,
    ],
    [
      'wait on through a restart of the agent',
      (g: PromptGate) => {
        g.sessionStarting(true);
        g.output(true);
      },
      ['prompt', 'selection'],
      0,
    ],
  ])('%s', (_name, then, delivered, drops) => {
    gate.sessionStarting(true);
    gate.sendPrompt('prompt');
    gate.send('selection');
    then(gate);
    expect([sent, dropped]).toEqual([delivered, drops]);
  });

  it('wait through a quiet time and the time-out for bracketed paste, where a selection goes', () => {
    vi.useFakeTimers();
    try {
      gate.sessionStarting(true);
      gate.sendPrompt('prompt');
      gate.send('selection');
      gate.output(false);
      vi.advanceTimersByTime(READY_TIMEOUT_MS);
      expect(sent).toEqual(['selection']);
      gate.sendPrompt('second');
      gate.output(true);
      expect([sent, dropped]).toEqual([['selection', 'prompt', 'second'], 0]);
    } finally {
      vi.useRealTimers();
    }
  });

  it('never go to a session that runs no agent, nor after its agent ended', () => {
    gate.sessionStarting(false);
    gate.output(true);
    gate.sendPrompt('to a shell');
    gate.sessionStarting(true);
    gate.output(true);
    gate.agentEnded();
    gate.sendPrompt('after the agent');
    expect([sent, dropped, gate.agentRunning]).toEqual([[], 2, false]);
  });
});
