// Texts sent while the program in the terminal is still starting wait here.
// A selection goes once the program has asked for bracketed paste (it reads
// pastes now), or once its first output has been followed by a quiet time, or
// after a time-out in any case. A prompt is only for an agent and goes only
// once the agent has asked for bracketed paste: a quiet time may be a slow
// start, or output of the session just replaced. It is dropped, and said so,
// when the session is no agent's or the agent ends before it could read it (a
// shell would read it instead).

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

interface Waiting {
  text: string;
  forAgent: boolean;
}

export class PromptGate {
  private ready = false;
  private bracketed = false;
  private agent = false;
  private queue: Waiting[] = [];
  private quietTimer: unknown = null;
  private timeoutTimer: unknown = null;

  constructor(
    private readonly deliver: (text: string) => void,
    /** A prompt was given up: no agent is there to read it. */
    private readonly dropped: () => void = () => {},
    private readonly clock: GateClock = realClock,
  ) {}

  /** A new program starts: hold texts until it is ready. */
  sessionStarting(agent = false): void {
    this.ready = false;
    this.bracketed = false;
    this.agent = agent;
    this.clearQuiet();
    if (!agent) this.dropPrompts();
  }

  /** The agent of this session ended; whatever reads the terminal now is no agent. */
  agentEnded(): void {
    this.agent = false;
    this.dropPrompts();
  }

  /** An agent runs, or is starting, in this session. */
  get agentRunning(): boolean {
    return this.agent;
  }

  /** Output of the program was parsed; bracketed tells its paste mode. */
  output(bracketed: boolean): void {
    if (bracketed && !this.bracketed) {
      this.bracketed = true;
      return this.open();
    }
    if (this.ready) return;
    this.clearQuiet();
    this.quietTimer = this.clock.setTimeout(() => this.open(), QUIET_MS);
  }

  send(text: string): void {
    this.enqueue({ text, forAgent: false });
  }

  sendPrompt(text: string): void {
    if (!this.agent) return this.dropped();
    this.enqueue({ text, forAgent: true });
  }

  private enqueue(waiting: Waiting): void {
    if (this.goes(waiting)) return this.deliver(waiting.text);
    this.queue.push(waiting);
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

  private goes(waiting: Waiting): boolean {
    return waiting.forAgent ? this.bracketed : this.ready;
  }

  private open(): void {
    this.ready = true;
    this.dispose();
    const waiting = this.queue.filter((w) => this.goes(w));
    this.queue = this.queue.filter((w) => !this.goes(w));
    for (const { text } of waiting) this.deliver(text);
  }

  private dropPrompts(): void {
    const before = this.queue.length;
    this.queue = this.queue.filter((w) => !w.forAgent);
    if (this.queue.length < before) this.dropped();
  }

  private clearQuiet(): void {
    if (this.quietTimer !== null) this.clock.clearTimeout(this.quietTimer);
    this.quietTimer = null;
  }
}
