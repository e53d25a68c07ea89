// Wires one emulator to the terminal session: output events into the
// emulator (acknowledged once parsed), typed input out to the pty, the key
// filter and the clipboard paste. Everything it sets up, dispose() releases.
import { commands } from '../host/commands';
import { listen, type UnlistenFn } from '../host/core';
import { loadClipboard } from '../host/plugins';
import { ParsedAcknowledger } from './outputFlow';
import { pasteSafeText } from './pasteText';
import { PromptGate } from './promptGate';
import { EXIT_LINE } from './terminalTools';

export interface EmulatorLike {
  write(data: string, callback?: () => void): void;
  paste(data: string): void;
  onData(listener: (data: string) => void): { dispose(): void };
  attachCustomKeyEventHandler(handler: (event: KeyboardEvent) => boolean): void;
  readonly modes: { readonly bracketedPasteMode: boolean };
}

export interface AdapterOptions {
  /** The exit line's text in the current language. */
  exitText(): string;
  onExit(): void;
}

export function isPasteKey(event: KeyboardEvent): boolean {
  return (event.ctrlKey || event.metaKey) && (event.code === 'KeyV' || event.key === 'v' || event.key === 'V');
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

export class TerminalAdapter {
  private readonly releases: (() => void)[] = [];
  private readonly flow = new ParsedAcknowledger((units) => {
    commands.ptyAck(units).catch(() => {});
  });
  private readonly gate: PromptGate;
  private disposed = false;

  constructor(
    private readonly term: EmulatorLike,
    private readonly options: AdapterOptions,
  ) {
    this.gate = new PromptGate((text) => this.pasteNow(text));
  }

  /** Input and keys always; the session's events only inside the host. */
  async activate(hosted: boolean): Promise<void> {
    const input = this.term.onData((data) => {
      commands.ptyWrite(data).catch((e) => console.error('pty_write failed:', e));
    });
    this.releases.push(() => input.dispose());
    this.term.attachCustomKeyEventHandler((event) => this.filterKey(event));
    this.releases.push(() => this.term.attachCustomKeyEventHandler(() => true));
    this.releases.push(() => this.gate.dispose());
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

  /** A new program is being started: prompts wait for it. */
  sessionStarting(): void {
    this.gate.sessionStarting();
  }

  /** Types a prompt or selection as a paste, once the program is ready. */
  sendText(text: string): void {
    this.gate.send(text);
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

  private output(text: string): void {
    if (this.disposed || typeof text !== 'string') return;
    const parsed = this.flow.written(text.length);
    this.term.write(text, () => {
      parsed();
      this.gate.output(this.term.modes.bracketedPasteMode);
    });
  }

  private exited(): void {
    if (this.disposed) return;
    this.term.write(EXIT_LINE(this.options.exitText()));
    this.options.onExit();
  }

  // A key the frame already acted on (Ctrl+Backquote toggles the panel) is
  // not also typed into the program.
  private filterKey(event: KeyboardEvent): boolean {
    if (event.defaultPrevented) return false;
    if (isPasteKey(event)) {
      if (event.type === 'keydown') {
        event.preventDefault();
        void clipboardText().then((text) => {
          if (text && !this.disposed) this.term.paste(text);
        });
      }
      return false;
    }
    return true;
  }
}
