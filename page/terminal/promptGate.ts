// Prompts sent while the program in the terminal is still starting wait
// here: they go once it has asked for bracketed paste (it reads pastes now),
// or once its first output has been followed by a quiet time, or after a
// time-out in any case. Never dropped.

export const QUIET_MS = 400;
export const READY_TIMEOUT_MS = 8000;

export interface GateClock {
  setTimeout(fn: () => void, ms: number): unknown;
  clearTimeout(id: unknown): void;
}

const realClock: GateClock = {
  setTimeout: (fn, ms) => setTimeout(fn, ms),
  clearTimeout: (id) => clearTimeout(id as ReturnType<typeof setTimeout>),
};

export class PromptGate {
  private ready = false;
  private queue: string[] = [];
  private quietTimer: unknown = null;
  private timeoutTimer: unknown = null;

  constructor(
    private readonly deliver: (text: string) => void,
    private readonly clock: GateClock = realClock,
  ) {}

  /** A new program starts: hold prompts until it is ready. */
  sessionStarting(): void {
    this.ready = false;
    this.clearQuiet();
  }

  /** Output of the program was parsed; bracketed tells its paste mode. */
  output(bracketed: boolean): void {
    if (this.ready) return;
    if (bracketed) return this.open();
    this.clearQuiet();
    this.quietTimer = this.clock.setTimeout(() => this.open(), QUIET_MS);
  }

  send(text: string): void {
    if (this.ready) return this.deliver(text);
    this.queue.push(text);
    if (this.timeoutTimer === null) this.timeoutTimer = this.clock.setTimeout(() => this.open(), READY_TIMEOUT_MS);
  }

  get isReady(): boolean {
    return this.ready;
  }

  dispose(): void {
    this.clearQuiet();
    if (this.timeoutTimer !== null) this.clock.clearTimeout(this.timeoutTimer);
    this.timeoutTimer = null;
  }

  private open(): void {
    this.ready = true;
    this.dispose();
    const waiting = this.queue;
    this.queue = [];
    for (const text of waiting) this.deliver(text);
  }

  private clearQuiet(): void {
    if (this.quietTimer !== null) this.clock.clearTimeout(this.quietTimer);
    this.quietTimer = null;
  }
}
