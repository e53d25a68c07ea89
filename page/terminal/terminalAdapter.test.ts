import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeBridge } from '../host/testing/fakeBridge';
import { TerminalAdapter, type EmulatorLike } from './terminalAdapter';

// An emulator that parses a write when told to, like xterm.js's write callback.
class FakeEmulator implements EmulatorLike {
  written: string[] = [];
  pasted: string[] = [];
  parses: (() => void)[] = [];
  modes = { bracketedPasteMode: false };
  keyHandler: (e: KeyboardEvent) => boolean = () => true;
  private dataListener: ((d: string) => void) | null = null;
  write(data: string, callback?: () => void) {
    this.written.push(data);
    if (callback) this.parses.push(callback);
  }
  paste(data: string) {
    this.pasted.push(data);
    this.dataListener?.(data);
  }
  onData(listener: (d: string) => void) {
    this.dataListener = listener;
    return { dispose: () => (this.dataListener = null) };
  }
  attachCustomKeyEventHandler(handler: (e: KeyboardEvent) => boolean) {
    this.keyHandler = handler;
  }
  type(data: string) {
    this.dataListener?.(data);
  }
}

const key = (init: KeyboardEventInit & { type?: string }, prevented = false) => {
  const e = new KeyboardEvent(init.type ?? 'keydown', { cancelable: true, ...init });
  if (prevented) e.preventDefault();
  return e;
};

describe('the terminal adapter', () => {
  let bridge: FakeBridge;
  let term: FakeEmulator;
  let adapter: TerminalAdapter;
  let exits: number;

  beforeEach(async () => {
    bridge = new FakeBridge();
    for (const cmd of ['pty_write', 'pty_ack']) bridge.answer(cmd, () => null);
    bridge.answer('plugin:clipboard-manager|read_text', () => 'from clipboard');
    bridge.install();
    term = new FakeEmulator();
    exits = 0;
    adapter = new TerminalAdapter(term, { exitText: () => '[process exited]', onExit: () => exits++ });
    await adapter.activate(true);
  });
  afterEach(() => {
    adapter.dispose();
    FakeBridge.uninstall();
  });

  const sent = (cmd: string) => bridge.calls.filter((c) => c.cmd === cmd).map((c) => c.args);

  it('acknowledges output only once the emulator has parsed it', () => {
    bridge.emit('pty:data', 'abc');
    bridge.emit('pty:data', 'de\u{1F600}');
    expect(term.written).toEqual(['abc', 'de\u{1F600}']);
    expect(sent('pty_ack')).toEqual([]);
    term.parses.shift()!();
    term.parses.shift()!();
    expect(sent('pty_ack')).toEqual([{ count: 7 }]);
  });

  it('writes the exit line and reports the end', () => {
    bridge.emit('pty:exit', null);
    expect(term.written).toEqual(['\r\n\x1b[90m[process exited]\x1b[0m\r\n']);
    expect(exits).toBe(1);
  });

  it.each([
    ['a key the frame already handled (Ctrl+S)', { key: 's', code: 'KeyS', ctrlKey: true }, true, false],
    ['an ordinary key', { key: 'a', code: 'KeyA' }, false, true],
    ['Ctrl+C', { key: 'c', code: 'KeyC', ctrlKey: true }, false, true],
    ['Ctrl+V', { key: 'v', code: 'KeyV', ctrlKey: true }, false, false],
    ['Ctrl+Shift+V', { key: 'V', code: 'KeyV', ctrlKey: true, shiftKey: true }, false, false],
    ['Meta+V on another layout', { key: 'v', code: 'KeyM', metaKey: true }, false, false],
  ])('%s passes to the emulator (%j, prevented %j): %j', (_name, init, prevented, passes) => {
    expect(term.keyHandler(key(init, prevented))).toBe(passes);
  });

  it('Ctrl+V pastes the clipboard through the plug-in', async () => {
    const event = key({ key: 'v', code: 'KeyV', ctrlKey: true });
    term.keyHandler(event);
    expect(event.defaultPrevented).toBe(true);
    await vi.waitFor(() => expect(term.pasted).toEqual(['from clipboard']), { timeout: 20_000 });
    expect(sent('pty_write')).toEqual([{ data: 'from clipboard' }]);
  });

  it('typed input goes to the pty as it is', () => {
    term.type('ls\r');
    expect(sent('pty_write')).toEqual([{ data: 'ls\r' }]);
  });

  it('a prompt waits for the program and then goes as a paste of its safe form', () => {
    adapter.sessionStarting();
    adapter.sendText('one\necho PWNED > x\n');
    expect(term.pasted).toEqual([]);
    term.modes.bracketedPasteMode = false;
    bridge.emit('pty:data', '$ ');
    term.modes.bracketedPasteMode = true;
    term.parses.shift()!();
    expect(term.pasted).toEqual(['one\necho PWNED > x\n']);
  });

  it('dispose ends the subscriptions', () => {
    adapter.dispose();
    expect(bridge.listenerCount('pty:data')).toBe(0);
    expect(bridge.listenerCount('pty:exit')).toBe(0);
  });
});
