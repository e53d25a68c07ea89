// A stand-in for the window shell's bridge object, for page unit tests.
import { hasLoneSurrogate } from '../../editor/inline/characters';
import type { HostEvent } from '../core';

export interface Call {
  cmd: string;
  args: Record<string, unknown>;
  bytes?: ArrayBuffer | ArrayBufferView;
}

type Answer = (args: Record<string, unknown>, bytes?: ArrayBuffer | ArrayBufferView) => unknown;

function holdsLoneSurrogate(value: unknown): boolean {
  if (typeof value === 'string') return hasLoneSurrogate(value);
  if (value && typeof value === 'object') return Object.values(value).some(holdsLoneSurrogate);
  return false;
}

export class FakeBridge {
  calls: Call[] = [];
  private answers = new Map<string, Answer>();
  private listeners = new Map<string, Map<number, (e: HostEvent<unknown>) => void>>();
  private nextId = 1;

  constructor() {
    this.answer('plugin:event|listen', (args) => args.handler);
    this.answer('plugin:event|unlisten', () => null);
  }

  // A command's answer; a thrown value becomes the rejection text.
  answer(cmd: string, fn: Answer): this {
    this.answers.set(cmd, fn);
    return this;
  }

  invoke = (cmd: string, args: unknown = {}, bytes?: ArrayBuffer | ArrayBufferView): Promise<unknown> => {
    // The real bridge sends the arguments as JSON text.
    const sent = JSON.parse(JSON.stringify(args)) as Record<string, unknown>;
    this.calls.push({ cmd, args: sent, bytes });
    // The host's JSON reader refuses half of a character (an escaped lone surrogate).
    if (holdsLoneSurrogate(sent)) return Promise.reject('invalid JSON: lone surrogate in the arguments');
    const fn = this.answers.get(cmd);
    if (!fn) return Promise.reject(`Command ${cmd} not found`);
    try {
      return Promise.resolve(fn(sent, bytes));
    } catch (e) {
      return Promise.reject(e);
    }
  };

  addListener = (event: string, handler: (e: HostEvent<unknown>) => void): number => {
    const id = this.nextId++;
    if (!this.listeners.has(event)) this.listeners.set(event, new Map());
    this.listeners.get(event)!.set(id, handler);
    return id;
  };

  removeListener = (event: string, id: number): void => {
    this.listeners.get(event)?.delete(id);
  };

  emit(event: string, payload: unknown): void {
    for (const [id, fn] of this.listeners.get(event) ?? []) fn({ event, id, payload });
  }

  listenerCount(event: string): number {
    return this.listeners.get(event)?.size ?? 0;
  }

  install(): this {
    Object.defineProperty(window, '__ORADEL__', { value: this, configurable: true });
    return this;
  }

  static uninstall(): void {
    delete (window as { __ORADEL__?: unknown }).__ORADEL__;
  }
}
