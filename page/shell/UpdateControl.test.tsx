import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { I18nProvider } from '../i18n';
import { FakeBridge } from '../host/testing/fakeBridge';
import { UpdateControl } from './UpdateControl';

const release = (version: string) => ({
  rid: 7,
  currentVersion: '1.0.0',
  version,
  date: null,
  body: 'Faster saving',
  rawJson: {},
});

function mount() {
  return render(
    <I18nProvider>
      <UpdateControl />
    </I18nProvider>,
  );
}

const button = () => document.querySelector<HTMLButtonElement>('.btn')!;
const toast = () => document.querySelector('.update-toast');
// A few turns of the event loop without moving the clock: enough for the bridge's answers.
const settle = async () => {
  for (let i = 0; i < 20; i++) await act(() => vi.advanceTimersByTimeAsync(0));
};

// Loaded once here, so that their first import does not race the fake clock.
beforeAll(async () => {
  await Promise.all([import('../host/app'), import('../host/updater'), import('../host/process')]);
});

let bridge: FakeBridge;
let offered: ReturnType<typeof release> | null;

beforeEach(() => {
  localStorage.clear();
  vi.useFakeTimers();
  offered = null;
  bridge = new FakeBridge()
    .answer('plugin:app|version', () => '1.0.0')
    .answer('plugin:updater|check', () => offered)
    .answer('plugin:process|restart', () => null)
    .install();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  FakeBridge.uninstall();
});

const checks = () => bridge.calls.filter((c) => c.cmd === 'plugin:updater|check').length;

describe('scheduled checks', () => {
  it('announce an update 2.5 s after start and again every hour after the user hid it', async () => {
    offered = release('1.1.0');
    mount();
    await act(() => vi.advanceTimersByTimeAsync(2499));
    expect(checks()).toBe(0);
    await act(() => vi.advanceTimersByTimeAsync(1));
    await settle();
    expect(checks()).toBe(1);
    expect(button().className).toBe('btn btn--sm btn--update');
    expect(document.querySelector('.btn-badge')).not.toBeNull();
    expect(toast()!.textContent).toContain('Update 1.1.0 available - click to install');

    fireEvent.click(document.querySelector('.update-toast__close')!);
    expect(toast()).toBeNull();
    await act(() => vi.advanceTimersByTimeAsync(3_600_000 - 2500 - 1));
    expect(toast()).toBeNull();
    await act(() => vi.advanceTimersByTimeAsync(1));
    await settle();
    expect(checks()).toBe(2);
    expect(toast()!.className).toBe('update-toast update-toast--update');
  });

  it('stay silent when a check fails and never change the state', async () => {
    bridge.answer('plugin:updater|check', () => {
      throw 'offline';
    });
    mount();
    await act(() => vi.advanceTimersByTimeAsync(2500));
    await settle();
    expect(checks()).toBe(1);
    expect(toast()).toBeNull();
    expect(button().textContent).toBe('Update');
  });
});

describe('the button', () => {
  it('shows the up-to-date toast for 3 s when there is nothing new', async () => {
    mount();
    fireEvent.click(button());
    expect(button().disabled).toBe(true);
    expect(button().textContent).toBe('Checking...');
    await settle();
    expect(toast()!.textContent).toBe('You have the latest version (1.0.0)');
    await act(() => vi.advanceTimersByTimeAsync(2999));
    expect(toast()).not.toBeNull();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(toast()).toBeNull();
  });

  it('cuts a long failure to 200 characters and keeps it until closed', async () => {
    bridge.answer('plugin:updater|check', () => {
      throw 'x'.repeat(250);
    });
    mount();
    fireEvent.click(button());
    await settle();
    await act(() => vi.advanceTimersByTimeAsync(60_000));
    expect(toast()!.querySelector('span')!.textContent).toBe('x'.repeat(200));
    fireEvent.click(document.querySelector('.update-toast__close')!);
    expect(toast()).toBeNull();
  });

  it('says the update works only in the installed program, outside the host', async () => {
    FakeBridge.uninstall();
    mount();
    fireEvent.click(button());
    expect(toast()!.textContent).toContain('Updates are only available in the installed version');
    await act(() => vi.advanceTimersByTimeAsync(10_000));
    expect(bridge.calls).toEqual([]);
  });
});

describe('installing', () => {
  it('shows the progress, then restarts', async () => {
    offered = release('1.1.0');
    let finish!: () => void;
    bridge.answer('plugin:updater|download_and_install', (args) => {
      const send = (event: string, data?: unknown) => bridge.emit('updater:progress', { channel: args.onEvent, event, data });
      send('Started', { contentLength: 1000 });
      send('Progress', { chunkLength: 300 });
      return new Promise((resolve) => {
        finish = () => {
          send('Progress', { chunkLength: 700 });
          send('Finished');
          resolve(null);
        };
      });
    });
    mount();
    fireEvent.click(button());
    await settle();
    expect(screen.getByRole('dialog').textContent).toContain('Update available: 1.1.0 (now 1.0.0)Faster saving');
    fireEvent.click(screen.getByText('Install and restart'));
    expect(button().textContent).toBe('Downloading 0%');
    await settle();
    expect(button().textContent).toBe('Downloading 30%');
    expect(button().disabled).toBe(true);
    await act(async () => finish());
    await settle();
    expect(button().textContent).toBe('Downloading 100%');
    expect(bridge.calls.map((c) => c.cmd)).toContain('plugin:process|restart');
  });

  it('ends up to date when the repeated check finds nothing to install', async () => {
    offered = release('1.1.0');
    mount();
    fireEvent.click(button());
    await settle();
    offered = null;
    fireEvent.click(screen.getByText('Install and restart'));
    await settle();
    expect(toast()!.textContent).toBe('You have the latest version (1.0.0)');
    expect(button().disabled).toBe(false);
    expect(bridge.calls.map((c) => c.cmd)).not.toContain('plugin:updater|download_and_install');
    await act(() => vi.advanceTimersByTimeAsync(3000));
    expect(button().textContent).toBe('Update');
  });

  it('goes back to the button, update still known, when the user stays at the restart question', async () => {
    offered = release('1.1.0');
    bridge
      .answer('plugin:updater|download_and_install', (args) => {
        bridge.emit('updater:progress', { channel: args.onEvent, event: 'Finished' });
        return null;
      })
      .answer('plugin:process|restart', () => false);
    mount();
    fireEvent.click(button());
    await settle();
    fireEvent.click(screen.getByText('Install and restart'));
    await settle();
    expect(bridge.calls.map((c) => c.cmd)).toContain('plugin:process|restart');
    expect(button().disabled).toBe(false);
    expect(button().textContent).toBe('Update');
    expect(button().classList.contains('btn--update')).toBe(true);
  });

  it('shows a failed download as an error', async () => {
    offered = release('1.1.0');
    bridge.answer('plugin:updater|download_and_install', () => {
      throw 'signature does not match';
    });
    mount();
    fireEvent.click(button());
    await settle();
    fireEvent.click(screen.getByText('Install and restart'));
    await settle();
    expect(toast()!.textContent).toContain('signature does not match');
    expect(bridge.calls.map((c) => c.cmd)).not.toContain('plugin:process|restart');
  });
});
