import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeBridge } from '../host/testing/fakeBridge';
import { TerminalAdapter, type EmulatorLike } from './terminalAdapter';
import { AGENT_ENDED_OSC } from './terminalTools';

// An emulator that parses a write when told to, like xterm.js's write callback.
class FakeEmulator implements EmulatorLike {
  written: string[] = [];
  pasted: string[] = [];
  parses: (() => void)[] = [];
  modes = { bracketedPasteMode: false };
  keyHandler: (e: KeyboardEvent) => boolean = () => true;
  selection = '';
  oscHandlers = new Map<number, (data: string) => boolean>();
  parser = {
    registerOscHandler: (ident: number, handler: (data: string) => boolean) => {
      this.oscHandlers.set(ident, handler);
      return { dispose: () => this.oscHandlers.delete(ident) };
    },
  };
  private dataListener: ((d: string) => void) | null = null;
  hasSelection() {
    return this.selection !== '';
  }
  getSelection() {
    return this.selection;
  }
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
  let dropped: number;
  let host: HTMLElement;
  let clipboard: string;

  beforeEach(async () => {
    bridge = new FakeBridge();
    for (const cmd of ['pty_write', 'pty_ack']) bridge.answer(cmd, () => null);
    clipboard = 'from clipboard';
    bridge.answer('plugin:clipboard-manager|read_text', () => clipboard);
    bridge.answer('plugin:clipboard-manager|write_text', (args) => ((clipboard = String(args.text)), null));
    bridge.install();
    term = new FakeEmulator();
    exits = 0;
    dropped = 0;
    host = document.createElement('div');
    document.body.appendChild(host);
    adapter = new TerminalAdapter(term, {
      exitText: () => '[process exited]',
      onExit: () => exits++,
      onPromptDropped: () => dropped++,
    });
    await adapter.activate(true, host);
  });
  afterEach(() => {
    adapter.dispose();
    host.remove();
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
    // The program's own key (quoted insert, visual block), not a paste.
    ['Ctrl+V', { key: 'v', code: 'KeyV', ctrlKey: true }, false, true],
    ['Ctrl+Shift+V', { key: 'V', code: 'KeyV', ctrlKey: true, shiftKey: true }, false, false],
    ['Ctrl+Shift+V on another layout', { key: 'V', code: 'KeyM', ctrlKey: true, shiftKey: true }, false, false],
    ['Shift+Insert', { key: 'Insert', code: 'Insert', shiftKey: true }, false, false],
    ['Ctrl+Shift+C', { key: 'C', code: 'KeyC', ctrlKey: true, shiftKey: true }, false, false],
    ['Ctrl+Insert', { key: 'Insert', code: 'Insert', ctrlKey: true }, false, false],
    ['Insert alone', { key: 'Insert', code: 'Insert' }, false, true],
  ])('%s passes to the emulator (%j, prevented %j): %j', (_name, init, prevented, passes) => {
    expect(term.keyHandler(key(init, prevented))).toBe(passes);
  });

  const HOSTILE = 'echo A\x1b[201~\ntouch pwned\n\x03\x9b1~\tend';
  const KEPT = 'echo A[201~\ntouch pwned\n1~\tend';
  it.each([
    ['Ctrl+Shift+V', () => term.keyHandler(key({ key: 'V', code: 'KeyV', ctrlKey: true, shiftKey: true }))],
    ['Shift+Insert', () => term.keyHandler(key({ key: 'Insert', code: 'Insert', shiftKey: true }))],
    ['the menu', () => void adapter.pasteClipboard()],
    [
      "the text area's own paste event",
      () => {
        const area = host.appendChild(document.createElement('textarea'));
        const seen = vi.fn();
        area.addEventListener('paste', seen);
        const event = new Event('paste', { bubbles: true, cancelable: true }) as ClipboardEvent;
        Object.defineProperty(event, 'clipboardData', { value: { getData: () => clipboard } });
        area.dispatchEvent(event);
        expect([event.defaultPrevented, seen.mock.calls.length]).toEqual([true, 0]);
      },
    ],
  ])('a paste through %s drops the controls that could end the bracket or act as keys', async (_name, paste) => {
    adapter.launching().started();
    clipboard = HOSTILE;
    paste();
    await vi.waitFor(() => expect(term.pasted).toEqual([KEPT]), { timeout: 20_000 });
    expect(sent('pty_write')).toEqual([{ data: KEPT }]);
  });

  it.each([
    ['Ctrl+Shift+C', { key: 'C', code: 'KeyC', ctrlKey: true, shiftKey: true }],
    ['Ctrl+Insert', { key: 'Insert', code: 'Insert', ctrlKey: true }],
  ])('%s copies the selection, and nothing without one', async (_name, init) => {
    term.keyHandler(key(init));
    await Promise.resolve();
    expect(sent('plugin:clipboard-manager|write_text')).toEqual([]);
    term.selection = 'ls -l\nout';
    const event = key(init);
    term.keyHandler(event);
    expect(event.defaultPrevented).toBe(true);
    await vi.waitFor(() => expect(clipboard).toBe('ls -l\nout'), { timeout: 20_000 });
    expect(sent('pty_write')).toEqual([]);
  });

  it('typed input goes to the pty as it is once a program runs', () => {
    adapter.launching().started();
    term.type('ls\r');
    expect(sent('pty_write')).toEqual([{ data: 'ls\r' }]);
  });

  // The panel shows before its shell has started: what is typed then is not lost.
  it.each([
    ['the first program', () => {}],
    ['a program that replaces one running', () => adapter.launching().started()],
  ])('input typed while %s starts waits for it and goes in order', (_name, running) => {
    running();
    adapter.sessionStarting();
    term.type('ec');
    term.type('ho 1\r');
    const launch = adapter.launching();
    term.type('x');
    expect(sent('pty_write')).toEqual([]);
    launch.started();
    term.type('y');
    expect(sent('pty_write')).toEqual([{ data: 'echo 1\rx' }, { data: 'y' }]);
  });

  it('input typed before a start that failed goes nowhere', () => {
    adapter.sessionStarting();
    term.type('ls\r');
    adapter.launching().failed();
    expect(sent('pty_write')).toEqual([]);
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

  it.each([
    ['the agent asks for bracketed paste', () => {}, 1, 0],
    ['the agent ends first and a shell asks for it', () => term.oscHandlers.get(AGENT_ENDED_OSC)!(''), 0, 1],
    ['the exit of the session it replaced arrives late', () => bridge.emit('pty:exit', null), 1, 0],
  ])('a prompt for the agent goes only once %s', (_name, before, pastes, drops) => {
    adapter.sessionStarting(true);
    adapter.sendPrompt('> x\n');
    bridge.emit('pty:data', 'out');
    before();
    term.modes.bracketedPasteMode = true;
    for (const parse of term.parses.splice(0)) parse();
    expect([term.pasted.length, dropped]).toEqual([pastes, drops]);
  });

  // A shell at its prompt asks for bracketed paste: from the program a start
  // replaced, that must not let the prompt go to whatever runs next.
  it.each([
    ['written before the start and parsed after it', () => bridge.emit('pty:data', 'old $ '), () => {}],
    ['arriving after the start, before its exit', () => {}, () => bridge.emit('pty:data', 'old $ ')],
  ])('output of the replaced program %s neither sends the prompt nor shows', (_name, beforeStart, afterStart) => {
    adapter.launching();
    beforeStart();
    adapter.sessionStarting(true);
    adapter.sendPrompt('> x\n');
    afterStart();
    term.modes.bracketedPasteMode = true;
    for (const parse of term.parses.splice(0)) parse();
    bridge.emit('pty:exit', null);
    expect([term.pasted, exits]).toEqual([[], 0]);
    expect(term.written.slice(term.written.indexOf('\x1bc') + 1)).toEqual([]);

    adapter.launching();
    bridge.emit('pty:data', 'agent ready');
    for (const parse of term.parses.splice(0)) parse();
    expect(term.pasted).toEqual(['> x\n']);
    expect(term.written.at(-1)).toBe('agent ready');
  });

  it('a start that failed leaves no exit to wait for', () => {
    adapter.launching();
    adapter.sessionStarting(true);
    adapter.launching().failed();
    adapter.sessionStarting(true);
    adapter.launching();
    bridge.emit('pty:exit', null);
    bridge.emit('pty:data', 'next');
    expect(term.written.at(-1)).toBe('next');
  });

  it('dispose ends the subscriptions', () => {
    adapter.dispose();
    expect(bridge.listenerCount('pty:data')).toBe(0);
    expect(bridge.listenerCount('pty:exit')).toBe(0);
  });
});
