import { afterEach, describe, expect, it } from 'vitest';
import { FakeBridge } from './testing/fakeBridge';
import { loadApp, loadDialog, loadFs, loadProcess, loadUpdater, loadWebview } from './plugins';

afterEach(() => FakeBridge.uninstall());

describe('plug-in clients send the keys and argument objects the native side reads', () => {
  it.each([
    ['app version', async () => (await loadApp()).getVersion(), 'plugin:app|version', {}],
    ['restart', async () => (await loadProcess()).relaunch(), 'plugin:process|restart', {}],
    ['exit', async () => (await loadProcess()).exit(3), 'plugin:process|exit', { code: 3 }],
    ['maximize', async () => (await loadWebview()).toggleMaximize(), 'plugin:window|internal_toggle_maximize', {}],
    [
      'open dialog',
      async () => (await loadDialog()).open({ filters: [{ name: 'Markdown', extensions: ['md'] }] }),
      'plugin:dialog|open',
      { options: { filters: [{ name: 'Markdown', extensions: ['md'] }] } },
    ],
    [
      'save dialog',
      async () => (await loadDialog()).save({ defaultPath: '/tmp/x.md' }),
      'plugin:dialog|save',
      { options: { defaultPath: '/tmp/x.md' } },
    ],
    ['read text', async () => (await loadFs()).readTextFile('/tmp/a.md'), 'plugin:fs|read_text_file', { path: '/tmp/a.md' }],
    [
      'write text',
      async () => (await loadFs()).writeTextFile('/tmp/a.md', '# hi'),
      'plugin:fs|write_text_file',
      { path: '/tmp/a.md', data: '# hi', options: {} },
    ],
    ['exists', async () => (await loadFs()).exists('/tmp'), 'plugin:fs|exists', { path: '/tmp' }],
    [
      'mkdir',
      async () => (await loadFs()).mkdir('/tmp/x', { recursive: true }),
      'plugin:fs|mkdir',
      { path: '/tmp/x', options: { recursive: true } },
    ],
    ['remove', async () => (await loadFs()).remove('/tmp/x.png'), 'plugin:fs|remove', { path: '/tmp/x.png', options: {} }],
  ])('%s', async (_name, call, cmd, args) => {
    const bridge = new FakeBridge().answer(cmd, () => null).install();
    await call();
    expect(bridge.calls).toEqual([{ cmd, args, bytes: undefined }]);
  });

  it('writes bytes as a binary payload, not inside the JSON arguments', async () => {
    const bridge = new FakeBridge().answer('plugin:fs|write_file', () => null).install();
    const png = new Uint8Array([0x89, 0x50, 0x4e, 0x47]);
    await (await loadFs()).writeFile('/tmp/a.png', png);
    expect(bridge.calls[0].args).toEqual({ path: '/tmp/a.png', options: {} });
    expect(bridge.calls[0].bytes).toBe(png);
  });
});

describe('dialog questions', () => {
  it.each([
    ['ask, yes', 'ask', {}, 'YesNo', 'Yes', true],
    ['ask, no', 'ask', {}, 'YesNo', 'No', false],
    ['confirm, ok', 'confirm', {}, 'OkCancel', 'Ok', true],
    [
      'custom labels, yes',
      'ask',
      { okLabel: 'Delete', cancelLabel: 'Keep' },
      { OkCancelCustom: ['Delete', 'Keep'] },
      'Delete',
      true,
    ],
    [
      'custom labels, closed',
      'ask',
      { okLabel: 'Delete', cancelLabel: 'Keep' },
      { OkCancelCustom: ['Delete', 'Keep'] },
      'Keep',
      false,
    ],
  ] as const)('%s', async (_name, fn, options, buttons, answer, expected) => {
    const bridge = new FakeBridge().answer('plugin:dialog|message', () => answer).install();
    const dialog = await loadDialog();
    await expect(dialog[fn]('Delete the image?', { ...options, kind: 'warning' })).resolves.toBe(expected);
    expect(bridge.calls[0].args).toEqual({ message: 'Delete the image?', kind: 'warning', buttons });
  });
});

describe('updater', () => {
  const meta = { rid: 7, currentVersion: '0.1.12', version: '0.1.13', date: null, body: 'notes', rawJson: {} };

  it('answers null when nothing newer is offered', async () => {
    new FakeBridge().answer('plugin:updater|check', () => null).install();
    await expect((await loadUpdater()).check()).resolves.toBeNull();
  });

  it('reports the progress of its own download, in order, including a trailing Finished', async () => {
    const bridge = new FakeBridge().answer('plugin:updater|check', () => meta).install();
    bridge.answer('plugin:updater|download_and_install', (args) => {
      const other = { channel: 'someone-else', event: 'Progress', data: { chunkLength: 99 } };
      bridge.emit('updater:progress', other);
      bridge.emit('updater:progress', { channel: args.onEvent, event: 'Started', data: { contentLength: 10 } });
      bridge.emit('updater:progress', { channel: args.onEvent, event: 'Progress', data: { chunkLength: 4 } });
      bridge.emit('updater:progress', { channel: args.onEvent, event: 'Progress', data: { chunkLength: 6 } });
      // The last event arrives after the answer.
      setTimeout(() => bridge.emit('updater:progress', { channel: args.onEvent, event: 'Finished' }), 5);
      return null;
    });
    const update = (await (await loadUpdater()).check())!;
    expect(update.version).toBe('0.1.13');
    const events: unknown[] = [];
    await update.downloadAndInstall((e) => events.push(e));
    expect(events).toEqual([
      { event: 'Started', data: { contentLength: 10 } },
      { event: 'Progress', data: { chunkLength: 4 } },
      { event: 'Progress', data: { chunkLength: 6 } },
      { event: 'Finished' },
    ]);
    expect(bridge.calls.find((c) => c.cmd === 'plugin:updater|download_and_install')!.args).toMatchObject({ rid: 7 });
    expect(bridge.listenerCount('updater:progress')).toBe(0);
  });

  it('passes on a failed install and stops listening', async () => {
    const bridge = new FakeBridge()
      .answer('plugin:updater|check', () => meta)
      .answer('plugin:updater|download_and_install', () => {
        throw 'signature mismatch';
      })
      .install();
    const update = (await (await loadUpdater()).check())!;
    await expect(update.downloadAndInstall()).rejects.toBe('signature mismatch');
    expect(bridge.listenerCount('updater:progress')).toBe(0);
  });
});
