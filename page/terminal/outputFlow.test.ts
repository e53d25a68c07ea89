import { describe, expect, it } from 'vitest';
import { ParsedAcknowledger } from './outputFlow';

describe('acknowledging parsed output', () => {
  it('acknowledges only what was parsed, in batches, and the rest once the emulator is idle', () => {
    const acks: number[] = [];
    const flow = new ParsedAcknowledger((n) => acks.push(n), 100);
    const parsed = [60, 30, 50, 5].map((n) => flow.written(n));
    expect(acks).toEqual([]);
    parsed[0]();
    parsed[1]();
    expect(acks).toEqual([]);
    parsed[2]();
    expect(acks).toEqual([140]);
    parsed[3]();
    expect(acks).toEqual([140, 5]);
  });

  it('a single write parsed at once is acknowledged whole', () => {
    const acks: number[] = [];
    const flow = new ParsedAcknowledger((n) => acks.push(n), 100);
    flow.written(7)();
    flow.written(0)();
    expect(acks).toEqual([7]);
  });
});
