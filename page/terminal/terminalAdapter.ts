// Wires one emulator to the terminal session: output events into the
// emulator (acknowledged once parsed), typed input out to the pty, the key
// filter, copy and every paste. Everything it sets up, dispose() releases.
import { commands } from '../host/commands';
import { listen, type UnlistenFn } from '../host/core';
import { loadClipboard } from '../host/plugins';
import { ParsedAcknowledger } from './outputFlow';
import { pasteFilter, pasteSafeText } from './pasteText';
import { PromptGate } from './promptGate';
import { AGENT_ENDED_OSC, EXIT_LINE } from './terminalTools';

// RIS: parsed in order, so output written before it cannot set modes after it.
const FULL_RESET = '\x1bc';

export interface EmulatorLike {
  write(data: string, callback?: () => void): void;
  paste(data: string): void;
  onData(listener: (data: string) => void): { dispose(): void };
  attachCustomKeyEventHandler(handler: (event: KeyboardEvent) => boolean): void;
  hasSelection(): boolean;
  getSelection(): string;
  readonly parser: { registerOscHandler(ident: number, handler: (data: string) => boolean): { dispose(): void } };
  readonly modes: { readonly bracketedPasteMode: boolean };
}

export interface AdapterOptions {
  /** The exit line's text in the current language. */
  exitText(): string;
  onExit(): void;
  /** A prompt was given up because no agent was there to read it. */
  onPromptDropped(): void;
}

const ctrl = (event: KeyboardEvent) => event.ctrlKey || event.metaKey;
const shiftInsert = (event: KeyboardEvent) => event.shiftKey && !ctrl(event) && event.code === 'Insert';

/** Ctrl+Shift+V and Shift+Insert, as in the desktop's terminals; Ctrl+V alone goes to the program. */
export function isPasteKey(event: KeyboardEvent): boolean {
  return (ctrl(event) && event.shiftKey && (event.code === 'KeyV' || event.key === 'V')) || shiftInsert(event);
}

/** Ctrl+Shift+C and Ctrl+Insert; Ctrl+C alone stays the program's interrupt. */
export function isCopyKey(event: KeyboardEvent): boolean {
  if (!ctrl(event)) return false;
  if (event.code === 'Insert') return !event.shiftKey;
  return event.shiftKey && (event.code === 'KeyC' || event.key === 'c' || event.key === 'C');
}

async function clipboardText(): Promise<string> {
  let text = '';
  try {
    text = await (await loadClipboard()).readText();
  } catch (e) {
    console.error('clipboard readText failed:', e);
  }
  if (!text) {
    try {
      text = (await navigator.clipboard?.readText()) ?? '';
    } catch {
      // nothing to paste
    }
  }
  return text;
}

async function putOnClipboard(text: string): Promise<void> {
  try {
    await (await loadClipboard()).writeText(text);
  } catch (e) {
    console.error('clipboard writeText failed:', e);
    await navigator.clipboard?.writeText(text).catch(() => {});
  }
}

export class TerminalAdapter {
  private readonly releases: (() => void)[] = [];
  private readonly flow = new ParsedAcknowledger((units) => {
    commands.ptyAck(units).catch(() => {});
  });
  private readonly gate: PromptGate;
  private disposed = false;
  // Programs started, in order, whose exit has not arrived yet. The output
  // and exit of those up to `replacedUpTo` belong to programs a start replaced.
  private launches = 0;
  private live: number[] = [];
  private replacedUpTo = 0;
  // Output written before the last start counts not for its gate, even when parsed after it.
  private epoch = 0;
  // Input typed while a program starts waits for it: the pty takes none before.
  private held: string[] | null = null;

  constructor(
    private readonly term: EmulatorLike,
    private readonly options: AdapterOptions,
  ) {
    this.gate = new PromptGate(
      (text) => this.pasteNow(text),
      () => options.onPromptDropped(),
    );
  }

  /**
   * Input, keys and pastes always; the session's events only inside the host.
   * `host` holds the emulator: its paste events are taken before the emulator's.
   */
  async activate(hosted: boolean, host?: HTMLElement): Promise<void> {
    if (hosted) this.held = [];
    const input = this.term.onData((data) => {
      if (this.held) this.held.push(data);
      else this.write(data);
    });
    this.releases.push(() => input.dispose());
    this.term.attachCustomKeyEventHandler((event) => this.filterKey(event));
    this.releases.push(() => this.term.attachCustomKeyEventHandler(() => true));
    this.releases.push(() => this.gate.dispose());
    const ended = this.term.parser.registerOscHandler(AGENT_ENDED_OSC, () => {
      this.gate.agentEnded();
      return true;
    });
    this.releases.push(() => ended.dispose());
    if (host) {
      const onPaste = (event: ClipboardEvent) => {
        event.preventDefault();
        event.stopPropagation();
        this.paste(event.clipboardData?.getData('text/plain') ?? '');
      };
      host.addEventListener('paste', onPaste, true);
      this.releases.push(() => host.removeEventListener('paste', onPaste, true));
    }
    if (!hosted) return;
    const subscriptions = await Promise.allSettled([
      listen<string>('pty:data', (e) => this.output(e.payload)),
      listen<null>('pty:exit', () => this.exited()),
    ]);
    for (const s of subscriptions) {
      if (s.status !== 'fulfilled') continue;
      if (this.disposed) s.value();
      else this.releases.push(s.value as UnlistenFn);
    }
  }

  /**
   * A new program is to be started: the screen is reset after what is already
   * written, the running program's later output is dropped, texts wait.
   */
  sessionStarting(agent = false): void {
    this.replacedUpTo = this.launches;
    this.epoch++;
    this.held ??= [];
    this.term.write(FULL_RESET);
    this.gate.sessionStarting(agent);
  }

  /**
   * pty_start is called now: its answer tells it started, and the input typed
   * meanwhile goes to it, or it failed, so no exit will come.
   */
  launching(): { started(): void; failed(): void } {
    const launch = ++this.launches;
    this.live.push(launch);
    return {
      started: () => this.release(true),
      failed: () => {
        this.live = this.live.filter((l) => l !== launch);
        this.release(false);
      },
    };
  }

  private release(send: boolean): void {
    const held = this.held;
    this.held = null;
    if (send && held && held.length > 0) this.write(held.join(''));
  }

  private write(data: string): void {
    commands.ptyWrite(data).catch((e) => console.error('pty_write failed:', e));
  }

  /** Types a selection as a paste, once the program is ready. */
  sendText(text: string): void {
    this.gate.send(text);
  }

  /** Types a prompt as a paste once the agent is ready; never into anything else. */
  sendPrompt(text: string): void {
    this.gate.sendPrompt(text);
  }

  /** An agent runs, or is starting, in the session. */
  get agentRunning(): boolean {
    return this.gate.agentRunning;
  }

  /** The user's paste: the emulator brackets it when the program asked for that. */
  paste(text: string): void {
    if (this.disposed) return;
    const safe = pasteFilter(text);
    if (safe) this.term.paste(safe);
  }

  async pasteClipboard(): Promise<void> {
    const text = await clipboardText();
    this.paste(text);
  }

  /** Puts the emulator's selection on the clipboard; nothing when none is made. */
  async copySelection(): Promise<void> {
    if (!this.term.hasSelection()) return;
    await putOnClipboard(this.term.getSelection());
  }

  pasteNow(text: string): void {
    if (this.disposed) return;
    const safe = pasteSafeText(text, this.term.modes.bracketedPasteMode);
    if (safe) this.term.paste(safe);
  }

  dispose(): void {
    if (this.disposed) return;
    this.disposed = true;
    for (const release of this.releases.splice(0).reverse()) release();
  }

  // Each program's output ends with its exit, which the native side sends
  // before any output of the next: output comes from the oldest still live.
  private replaced(): boolean {
    return this.live.length > 0 && this.live[0] <= this.replacedUpTo;
  }

  private output(text: string): void {
    if (this.disposed || typeof text !== 'string' || this.replaced()) return;
    const parsed = this.flow.written(text.length);
    const epoch = this.epoch;
    this.term.write(text, () => {
      parsed();
      if (epoch === this.epoch) this.gate.output(this.term.modes.bracketedPasteMode);
    });
  }

  private exited(): void {
    // Not the agent's end: an agent's session prints its end itself before a shell runs.
    if (this.disposed) return;
    const replaced = this.replaced();
    this.live.shift();
    if (replaced) return;
    this.term.write(EXIT_LINE(this.options.exitText()));
    this.options.onExit();
  }

  // A key the frame already acted on (Ctrl+Backquote toggles the panel) is
  // not also typed into the program.
  private filterKey(event: KeyboardEvent): boolean {
    if (event.defaultPrevented) return false;
    const action = isPasteKey(event) ? () => this.pasteClipboard() : isCopyKey(event) ? () => this.copySelection() : null;
    if (!action) return true;
    if (event.type === 'keydown') {
      event.preventDefault();
      void action();
    }
    return false;
  }
}
