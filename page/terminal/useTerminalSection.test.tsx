import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { useImperativeHandle } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeBridge } from '../host/testing/fakeBridge';
import { I18nProvider } from '../i18n';
import type { FrameContext, TerminalSection } from '../shell/sections';
import type { TerminalProps } from './Terminal';
import { useTerminalSection } from './useTerminalSection';

// The panel itself needs a real engine; here it is a stand-in with the same handle.
const panel = { sent: [] as string[], prompts: [] as string[], focused: 0, hasFocus: false, props: null as TerminalProps | null };
vi.mock('./Terminal', () => ({
  Terminal: (props: TerminalProps) => {
    panel.props = props;
    useImperativeHandle(props.ref, () => ({
      sendText: (text: string) => panel.sent.push(text),
      sendPrompt: (text: string) => panel.prompts.push(`${props.shell}: ${text}`),
      focus: () => panel.focused++,
      hasFocus: () => panel.hasFocus,
    }));
    return <div className="terminal-stub" />;
  },
}));

let section: TerminalSection;
function Host() {
  section = useTerminalSection({ filePath: '/d/n.md', selectionText: null } as FrameContext & {
    filePath: string | null;
    selectionText: string | null;
  });
  return (
    <>
      {section.titlebarMenu}
      {section.panel}
      {section.minbar}
    </>
  );
}

describe('the terminal section', () => {
  beforeEach(async () => {
    Object.assign(panel, { sent: [], prompts: [], focused: 0, hasFocus: false, props: null });
    new FakeBridge().answer('pty_default_shell', () => 'zsh').install();
    render(
      <I18nProvider>
        <Host />
      </I18nProvider>,
    );
    await act(async () => {});
  });
  afterEach(() => {
    cleanup();
    FakeBridge.uninstall();
  });

  const state = () => [section.started, section.visible, panel.props?.shell ?? null];
  // The panel's code loads on its first start.
  const loaded = () => act(async () => {});

  it.each([
    ['before the first start: starts the chosen tool', [], 'codex', [true, true, 'codex']],
    ['the current tool again: hides the panel', ['powershell'], 'powershell', [true, false, 'powershell']],
    ['the current tool while hidden: shows it', ['powershell', 'powershell'], 'powershell', [true, true, 'powershell']],
    ['another tool: switches and shows', ['powershell', 'powershell'], 'claude', [true, true, 'claude']],
  ])('picking a tool %s', async (_name, before, pick, expected) => {
    for (const id of [...(before as string[]), pick as string]) pickFromMenu(id);
    await loaded();
    expect(state()).toEqual(expected);
  });

  it('texts sent before the panel exists reach it once it is mounted, in order', async () => {
    act(() => {
      section.controls.sendText('one');
      section.controls.sendText('two');
    });
    expect(panel.sent).toEqual([]);
    act(() => section.controls.start());
    act(() => section.controls.sendText('three'));
    await loaded();
    expect(panel.sent).toEqual(['one', 'two', 'three']);
  });

  it('a prompt before the panel exists mounts it with the default agent, not the shell', async () => {
    act(() => section.controls.sendPrompt('p'));
    await loaded();
    expect([section.visible, panel.props?.shell, panel.prompts]).toEqual([true, 'claude', ['claude: p']]);
  });

  it.each([
    ['had the keyboard when the window was left', true, 1],
    ['did not have it (the user was typing in the document)', false, 0],
  ])('window focus returns to the terminal only if it %s', async (_name, hadFocus, focused) => {
    act(() => section.controls.start());
    await loaded();
    panel.hasFocus = hadFocus as boolean;
    act(() => window.dispatchEvent(new Event('blur')));
    panel.hasFocus = false;
    act(() => section.onWindowFocus());
    expect(panel.focused).toBe(focused);
  });

  it('labels the default tool by the login shell and shows the collapsed bar while hidden', async () => {
    act(() => section.toggle());
    await loaded();
    expect(panel.props?.tools[0].label).toBe('zsh');
    act(() => section.toggle());
    expect(section.minbar).not.toBeNull();
    expect(document.querySelector('.terminal-minbar')?.textContent).toContain('Terminal: zsh');
  });
});

// The title bar menu's entries call pickTool.
function pickFromMenu(id: string) {
  fireEvent.click(document.querySelector('.titlebar__menu-wrap > button')!);
  const labels: Record<string, string> = {
    powershell: 'zsh',
    cmd: 'sh',
    claude: 'Claude Code',
    codex: 'Codex',
    gemini: 'Gemini CLI',
  };
  const item = [...document.querySelectorAll<HTMLButtonElement>('.titlebar__menu-item')].find(
    (b) => b.textContent === labels[id],
  );
  fireEvent.click(item!);
}
