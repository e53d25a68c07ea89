import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { I18nProvider } from '../i18n';
import { FakeBridge } from '../host/testing/fakeBridge';
import { canSend, sendSupport, SupportDialog } from './SupportDialog';

afterEach(() => {
  cleanup();
  FakeBridge.uninstall();
});

describe('canSend', () => {
  it.each<[string, string, boolean, boolean]>([
    ['a@bc', 'help', false, true],
    ['a@b', 'help', false, false],
    ['  a@b  ', 'help', false, false],
    [' a@bc ', 'help', false, true],
    ['a@bc', '   \n\t', false, false],
    ['a@bc', '', false, false],
    ['a@bc', 'help', true, false],
    ['none', 'x', false, true],
  ])('%j / %j / sending %s -> %s', (email, message, sending, ok) => expect(canSend(email, message, sending)).toBe(ok));
});

function Harness({ onSend }: { onSend(email: string, message: string): Promise<void> }) {
  const [open, setOpen] = useState(true);
  return (
    <I18nProvider>
      <button onClick={() => setOpen(true)}>reopen</button>
      <SupportDialog open={open} onClose={() => setOpen(false)} onSend={onSend} />
    </I18nProvider>
  );
}

const field = (label: string) => screen.getByText(label).parentElement!.querySelector('input, textarea') as HTMLInputElement;
const sendButton = () => document.querySelector<HTMLButtonElement>('.btn--primary')!;

function deferred() {
  let resolve!: () => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<void>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

describe('the dialog', () => {
  it('sends trimmed texts, says it is sending, and shows the confirmation', async () => {
    const sent: [string, string][] = [];
    const d = deferred();
    render(<Harness onSend={(e, m) => (sent.push([e, m]), d.promise)} />);
    fireEvent.change(field('Your email (for reply)'), { target: { value: '  me@x.io ' } });
    fireEvent.change(field('Message'), { target: { value: '\n It crashed \n' } });
    fireEvent.click(sendButton());
    expect(sent).toEqual([['me@x.io', 'It crashed']]);
    expect(sendButton().textContent).toBe('Sending...');
    expect(sendButton().disabled).toBe(true);
    await act(async () => d.resolve());
    expect(screen.getByText("Message sent. We'll reply to the email you provided.")).toBeTruthy();

    fireEvent.click(screen.getByText('Close'));
    fireEvent.click(screen.getByText('reopen'));
    expect(field('Message').value).toBe('\n It crashed \n');
    expect(document.querySelector('.support-error')).toBeNull();
  });

  it('shows the generic failure whatever the reason, and keeps a late outcome for the next opening', async () => {
    const d = deferred();
    render(<Harness onSend={() => d.promise} />);
    fireEvent.change(field('Your email (for reply)'), { target: { value: 'me@x.io' } });
    fireEvent.change(field('Message'), { target: { value: 'hi' } });
    fireEvent.click(sendButton());
    fireEvent.click(document.querySelector('.update-dialog')!);
    expect(document.querySelector('.update-dialog')).toBeNull();
    await act(async () => d.reject('status 500 Internal Server Error'));
    fireEvent.click(screen.getByText('reopen'));
    expect(document.querySelector('.support-error')!.textContent).toBe('Failed to send. Check your internet and try again.');
    expect(sendButton().textContent).toBe('Send');
  });

  it('keeps a click inside the panel from closing it', () => {
    render(<Harness onSend={async () => {}} />);
    fireEvent.click(document.querySelector('.update-dialog__inner')!);
    expect(document.querySelector('.update-dialog')).not.toBeNull();
  });
});

describe('sendSupport', () => {
  it('calls support_send with both texts and rejects with its failure, or outside the host', async () => {
    const bridge = new FakeBridge()
      .answer('support_send', (args) => {
        if (args.email === 'bad@x.io') throw 'status 404 Not Found';
        return null;
      })
      .install();
    await expect(sendSupport('me@x.io', 'hi')).resolves.toBeUndefined();
    await expect(sendSupport('bad@x.io', 'hi')).rejects.toBe('status 404 Not Found');
    expect(bridge.calls[0]).toEqual({ cmd: 'support_send', args: { email: 'me@x.io', message: 'hi' }, bytes: undefined });
    FakeBridge.uninstall();
    await expect(sendSupport('me@x.io', 'hi')).rejects.toBeDefined();
  });
});
