import { afterEach, describe, expect, it } from 'vitest';
import { FakeBridge } from '../host/testing/fakeBridge';
import { makeTranslator } from '../i18n';
import { mayEndSession } from './endSessionQuestion';

const t = makeTranslator('en');

describe('ending the session for a prompt', () => {
  afterEach(() => FakeBridge.uninstall());

  it.each([
    ['an idle shell', [], null, true],
    ['a program the user keeps', ['vim', 'sleep'], 'Cancel', false],
    ['a program the user ends', ['vim', 'sleep'], 'End it and start Claude Code', true],
    ['a question closed without an answer', ['make'], null, false],
  ])('%s', async (_name, programs, answer, ends) => {
    const bridge = new FakeBridge()
      .answer('pty_other_programs', () => programs)
      .answer('plugin:dialog|message', () => answer)
      .install();
    expect(await mayEndSession(t, 'Claude Code')).toBe(ends);
    const asked = bridge.calls.filter((c) => c.cmd === 'plugin:dialog|message').map((c) => c.args);
    if (programs.length === 0) return expect(asked).toEqual([]);
    expect(asked).toEqual([
      {
        message: `A program is running in the terminal (${programs[0]}). End it and start Claude Code?`,
        title: 'End the running program?',
        kind: 'warning',
        // The last button is the safe default.
        buttons: { OkCancelCustom: ['End it and start Claude Code', 'Cancel'] },
      },
    ]);
  });
});
