import { afterEach, describe, expect, it, vi } from 'vitest';
import { assetUrl, invoke, isHosted, listen, NOT_HOSTED } from './core';
import { FakeBridge } from './testing/fakeBridge';

afterEach(() => FakeBridge.uninstall());

describe('outside the window', () => {
  it('is not hosted and every call is refused', async () => {
    expect(isHosted()).toBe(false);
    await expect(invoke('take_initial_file')).rejects.toBe(NOT_HOSTED);
    await expect(listen('open-file', () => {})).rejects.toBe(NOT_HOSTED);
  });
});

describe('inside the window', () => {
  it('resolves with the result and rejects with the bare error text', async () => {
    const bridge = new FakeBridge()
      .answer('echo', (args) => args)
      .answer('fails', () => {
        throw 'disk full';
      })
      .install();
    expect(isHosted()).toBe(true);
    await expect(invoke('echo', { a: 1 })).resolves.toEqual({ a: 1 });
    await expect(invoke('fails')).rejects.toBe('disk full');
    await expect(invoke('nosuch')).rejects.toBe('Command nosuch not found');
    expect(bridge.calls.map((c) => c.args)).toEqual([{ a: 1 }, {}, {}]);
  });

  it('subscribes natively, delivers payloads and unsubscribes once', async () => {
    const bridge = new FakeBridge().install();
    const seen: unknown[] = [];
    const stop = await listen<string>('open-file', (e) => seen.push(e.payload));
    const listenCall = bridge.calls.find((c) => c.cmd === 'plugin:event|listen')!;
    expect(listenCall.args).toMatchObject({ event: 'open-file', handler: expect.any(Number) });

    bridge.emit('open-file', '/tmp/a.md');
    bridge.emit('pty:data', 'ignored');
    stop();
    stop();
    bridge.emit('open-file', '/tmp/b.md');
    await vi.waitFor(() => expect(bridge.calls.filter((c) => c.cmd === 'plugin:event|unlisten')).toHaveLength(1), {
      timeout: 20_000,
    });
    expect(seen).toEqual(['/tmp/a.md']);
    expect(bridge.calls.at(-1)!.args).toEqual({ event: 'open-file', eventId: listenCall.args.handler });
  });

  it('drops the page-side handler when the native subscription is refused', async () => {
    const bridge = new FakeBridge()
      .answer('plugin:event|listen', () => {
        throw 'Command plugin:event|listen not allowed by ACL';
      })
      .install();
    await expect(listen('pty:exit', () => {})).rejects.toBe('Command plugin:event|listen not allowed by ACL');
    expect(bridge.listenerCount('pty:exit')).toBe(0);
  });
});

describe('assetUrl', () => {
  it.each([
    ['/home/u/pic.png', 'asset://localhost/%2Fhome%2Fu%2Fpic.png'],
    ['/tmp/a b/#1?.png', 'asset://localhost/%2Ftmp%2Fa%20b%2F%231%3F.png'],
    ['/home/u/фото.jpg', 'asset://localhost/%2Fhome%2Fu%2F%D1%84%D0%BE%D1%82%D0%BE.jpg'],
  ])('%s', (path, url) => {
    expect(assetUrl(path)).toBe(url);
  });
});
