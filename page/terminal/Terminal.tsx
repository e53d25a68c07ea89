// The terminal panel: a header (title, folder, tools, theme, restart,
// collapse) over the emulator, which runs the chosen tool in the one pty session.
import { FitAddon } from '@xterm/addon-fit';
import { Unicode11Addon } from '@xterm/addon-unicode11';
import { Terminal as Emulator } from '@xterm/xterm';
import '@xterm/xterm/css/xterm.css';
import '@fontsource/jetbrains-mono/400.css';
import { Check, ChevronDown, Moon, MousePointerClick, RotateCcw, Sun, Terminal as TerminalIcon } from 'lucide-react';
import { memo, type MouseEvent, type Ref, useCallback, useEffect, useImperativeHandle, useRef, useState } from 'react';
import { buildClaudeArgs } from '../agent/claudeArgs';
import { quoteSelection, selectionButtonLabel, selectionButtonTooltip } from '../agent/prompt';
import { commands } from '../host/commands';
import { isHosted } from '../host/core';
import { useT } from '../i18n';
import { useInWindow } from '../shared/placeInWindow';
import { useDismiss } from '../shared/useDismiss';
import { mayEndSession } from './endSessionQuestion';
import { TerminalAdapter } from './terminalAdapter';
import { TerminalContextMenu, type MenuPoint } from './TerminalContextMenu';
import {
  DEFAULT_AGENT,
  dirname,
  initialTheme,
  isAgentTool,
  NOTICE_LINE,
  shortenCwd,
  TERMINAL_THEMES,
  THEME_STORAGE_KEY,
  toolOf,
  type TerminalTool,
  type ThemeName,
} from './terminalTools';
import './terminal.css';

export interface TerminalHandle {
  /** Types the text into the running program as a paste, once it is ready. */
  sendText(text: string): void;
  /**
   * Types a prompt into the agent once it reads pastes; where a shell runs,
   * the default agent is started for it first. Focuses the emulator.
   */
  sendPrompt(text: string): void;
  focus(): void;
  /** The keyboard focus is in the emulator: its keys belong to the program there. */
  hasFocus(): boolean;
}

export interface TerminalProps {
  filePath: string | null;
  onCollapse(): void;
  selectionText: string | null;
  shell: string;
  onShellChange(id: string): void;
  visible?: boolean;
  tools: TerminalTool[];
  ref?: Ref<TerminalHandle>;
}

function storedTheme(): ThemeName {
  try {
    return initialTheme(localStorage.getItem(THEME_STORAGE_KEY));
  } catch {
    return 'dark';
  }
}

function safely(fn: () => void): void {
  try {
    fn();
  } catch {
    // fitting a hidden or disposed emulator
  }
}

// Kept from the frame's render on every key: only its own props render it again.
export const Terminal = memo(function Terminal({
  filePath,
  onCollapse,
  selectionText,
  shell,
  onShellChange,
  visible = true,
  tools,
  ref,
}: TerminalProps) {
  const t = useT();
  const [cwd, setCwd] = useState('');
  const [toolMenuOpen, setToolMenuOpen] = useState(false);
  const [sessionRunning, setSessionRunning] = useState(false);
  const [restartCount, setRestartCount] = useState(0);
  const [theme, setTheme] = useState<ThemeName>(storedTheme);
  const [ready, setReady] = useState(false);
  const [contextMenu, setContextMenu] = useState<MenuPoint | null>(null);

  const rootRef = useRef<HTMLElement>(null);
  const hostRef = useRef<HTMLDivElement>(null);
  const termRef = useRef<Emulator | null>(null);
  const fitRef = useRef<FitAddon | null>(null);
  const adapterRef = useRef<TerminalAdapter | null>(null);
  const subscribedRef = useRef<Promise<void>>(Promise.resolve());
  const toolMenuRef = useRef<HTMLDivElement>(null);
  const toolButtonRef = useRef<HTMLButtonElement>(null);
  const menuRef = useRef<HTMLDivElement>(null);
  const filePathRef = useRef(filePath);
  const tRef = useRef(t);
  const runRef = useRef(0);
  // Prompts that wait for an agent session to start, and the last agent started.
  const promptsForAgent = useRef<string[]>([]);
  const lastAgent = useRef<string>(DEFAULT_AGENT);
  const latest = useRef({ shell, tools, onShellChange });
  filePathRef.current = filePath;
  tRef.current = t;
  latest.current = { shell, tools, onShellChange };

  // Reads only refs, so the handlers registered once stay current.
  const fitAndResize = () => {
    const term = termRef.current;
    if (!term) return;
    safely(() => fitRef.current?.fit());
    if (isHosted()) commands.ptyResize(term.cols, term.rows).catch(() => {});
  };

  // The folder is fixed at mount: later documents do not move the session.
  useEffect(() => {
    const path = filePathRef.current;
    if (path) setCwd(dirname(path));
    else if (isHosted())
      commands
        .getDefaultCwd()
        .then(setCwd)
        .catch(() => setCwd('.'));
  }, []);

  useEffect(() => {
    const host = hostRef.current!;
    const term = new Emulator({
      cursorBlink: true,
      fontFamily: "'JetBrains Mono', ui-monospace, monospace",
      fontSize: 13,
      lineHeight: 1.3,
      theme: TERMINAL_THEMES[storedTheme()],
      // The Unicode version switch is still a proposed interface of the emulator.
      allowProposedApi: true,
    });
    const fit = new FitAddon();
    term.loadAddon(fit);
    // Emoji and other wide characters take two cells, as the shell and programs count them.
    term.loadAddon(new Unicode11Addon());
    term.unicode.activeVersion = '11';
    term.open(host);
    termRef.current = term;
    fitRef.current = fit;
    const frame = requestAnimationFrame(() => safely(() => fit.fit()));
    let alive = true;
    document.fonts?.ready.then(() => {
      if (alive) fitAndResize();
    });
    const adapter = new TerminalAdapter(term, {
      exitText: () => tRef.current('terminal.processExited'),
      onExit: () => setSessionRunning(false),
      onPromptDropped: () => {
        const tool = toolOf(latest.current.tools, lastAgent.current).label;
        term.write(NOTICE_LINE(tRef.current('terminal.promptNotSent', { tool })));
      },
    });
    adapterRef.current = adapter;
    subscribedRef.current = adapter.activate(isHosted(), host).catch(() => {});
    setReady(true);
    const runs = runRef;
    return () => {
      alive = false;
      runs.current++;
      cancelAnimationFrame(frame);
      adapter.dispose();
      adapterRef.current = null;
      termRef.current = null;
      fitRef.current = null;
      term.dispose();
      if (isHosted()) commands.ptyKill().catch(() => {});
    };
  }, []);

  // A newer start supersedes this one: after each answer it checks and stops.
  useEffect(() => {
    if (!ready || !cwd || !isHosted()) return;
    const run = ++runRef.current;
    const current = () => run === runRef.current && termRef.current !== null;
    (async () => {
      await subscribedRef.current;
      const term = termRef.current;
      const adapter = adapterRef.current;
      if (!current() || !term || !adapter) return;
      safely(() => fitRef.current?.fit());
      const agent = isAgentTool(shell);
      adapter.sessionStarting(agent);
      setSessionRunning(false);
      if (agent) {
        lastAgent.current = shell;
        for (const prompt of promptsForAgent.current.splice(0)) adapter.sendPrompt(prompt);
      }
      await commands.ptyKill();
      if (!current()) return;
      const { cols, rows } = term;
      let launch: { env: Record<string, string> | null; claudeArgs: string[] | null } = { env: null, claudeArgs: null };
      if (shell === 'claude') {
        launch = await buildClaudeArgs(filePathRef.current);
        if (!current()) return;
      }
      const launching = adapter.launching();
      await commands
        .ptyStart({
          cwd,
          shell,
          cols,
          rows,
          claudeArgs: launch.claudeArgs ?? undefined,
          env: launch.env ?? undefined,
        })
        .catch((e) => {
          launching.failed();
          throw e;
        });
      if (!current()) return;
      launching.started();
      setSessionRunning(true);
      term.focus();
    })().catch((e) => console.error('pty_start failed:', e));
  }, [ready, cwd, shell, restartCount]);

  // Whether the focus last went into the panel (an element hidden with the focus
  // need not report it any more), and the last element outside it that had it.
  const focusInside = useRef(false);
  const lastOutside = useRef<HTMLElement | null>(null);
  useEffect(() => {
    const onFocusIn = (e: FocusEvent) => {
      focusInside.current = !!rootRef.current && e.target instanceof Node && rootRef.current.contains(e.target);
      if (!focusInside.current && e.target instanceof HTMLElement) lastOutside.current = e.target;
    };
    document.addEventListener('focusin', onFocusIn);
    return () => document.removeEventListener('focusin', onFocusIn);
  }, []);

  useEffect(() => {
    if (!visible) return;
    // The panel may mount only now, after the focus went where it is.
    const active = document.activeElement;
    if (active instanceof HTMLElement && active !== document.body && !rootRef.current?.contains(active))
      lastOutside.current = active;
    const frame = requestAnimationFrame(() => {
      fitAndResize();
      termRef.current?.focus();
    });
    return () => {
      cancelAnimationFrame(frame);
      // A hidden panel keeps WebKit's keys going to its shell: the focus it holds
      // goes back to where it was before it went into the panel.
      if (!focusInside.current) return;
      termRef.current?.blur();
      const before = lastOutside.current;
      if (before?.isConnected) before.focus({ preventScroll: true });
    };
  }, [visible]);

  // Set up anew with each change of sessionRunning: a new observation reports
  // the size at once, so a start or an exit fits and sends the size again.
  useEffect(() => {
    const host = hostRef.current!;
    const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(() => fitAndResize());
    observer?.observe(host);
    window.addEventListener('resize', fitAndResize);
    host.addEventListener('focusin', fitAndResize);
    return () => {
      observer?.disconnect();
      window.removeEventListener('resize', fitAndResize);
      host.removeEventListener('focusin', fitAndResize);
    };
  }, [sessionRunning]);

  useEffect(() => {
    try {
      localStorage.setItem(THEME_STORAGE_KEY, theme);
    } catch {
      // storage unavailable
    }
    if (termRef.current) termRef.current.options.theme = TERMINAL_THEMES[theme];
  }, [theme]);

  const closeToolMenu = useCallback(() => setToolMenuOpen(false), []);
  useDismiss(toolMenuOpen, toolMenuRef, closeToolMenu);

  // The tool menu is fixed in the window: the panel may be too short for it.
  useInWindow(
    menuRef,
    toolMenuOpen
      ? () => {
          const box = toolButtonRef.current!.getBoundingClientRect();
          return { top: box.bottom + 4, left: box.left, bottomAbove: box.top - 4, rightBefore: box.right };
        }
      : null,
  );

  // Text for the agent never goes to a shell: where one runs, the default agent
  // is started and the text waits until it reads pastes. Reads only refs.
  const sendToAgent = useCallback((text: string) => {
    termRef.current?.focus();
    const adapter = adapterRef.current;
    const { shell, tools } = latest.current;
    if (isAgentTool(shell) && adapter?.agentRunning) return adapter.sendPrompt(text);
    const agent = isAgentTool(shell) ? shell : DEFAULT_AGENT;
    void mayEndSession(tRef.current, toolOf(tools, agent).label).then((ok) => {
      if (!ok) return;
      promptsForAgent.current.push(text);
      // A session of an agent that has ended runs a shell now: start the agent again.
      if (!isAgentTool(latest.current.shell)) latest.current.onShellChange(DEFAULT_AGENT);
      else setRestartCount((n) => n + 1);
      termRef.current?.focus();
    });
  }, []);

  useImperativeHandle(
    ref,
    () => ({
      sendText: (text: string) => adapterRef.current?.sendText(text),
      sendPrompt: sendToAgent,
      focus: () => termRef.current?.focus(),
      hasFocus: () => !!hostRef.current && hostRef.current.contains(document.activeElement),
    }),
    [sendToAgent],
  );

  const openContextMenu = (e: MouseEvent) => {
    e.preventDefault();
    setContextMenu({ x: e.clientX, y: e.clientY });
  };
  const closeContextMenu = useCallback(() => setContextMenu(null), []);
  const fromContextMenu = (action: 'copy' | 'paste') => {
    setContextMenu(null);
    const adapter = adapterRef.current;
    if (!adapter) return;
    void (action === 'copy' ? adapter.copySelection() : adapter.pasteClipboard());
    termRef.current?.focus();
  };

  const current = toolOf(tools, shell);
  const CurrentIcon = current.icon;

  const pickPanelTool = (id: string) => {
    setToolMenuOpen(false);
    if (id === shell) setRestartCount((n) => n + 1);
    else onShellChange(id);
  };

  const sendSelectionToTerminal = () => {
    if (selectionText) sendToAgent(quoteSelection(selectionText));
  };

  const classes = ['terminal', `terminal--${theme}`];
  if (!visible) classes.push('terminal--hidden');

  return (
    <section className={classes.join(' ')} ref={rootRef} data-session={sessionRunning ? 'running' : 'stopped'}>
      <div className="terminal__header">
        <div className="terminal__title">
          <TerminalIcon size={13} />
          <span>{t('terminal.title')}</span>
          <span className="terminal__cwd" title={cwd}>
            {shortenCwd(cwd)}
          </span>
        </div>
        <div className="terminal__header-actions">
          <div className="terminal__tool-select" ref={toolMenuRef}>
            <button
              type="button"
              ref={toolButtonRef}
              className="terminal__hbtn terminal__hbtn--label"
              title={t('terminal.selectTool')}
              onClick={() => setToolMenuOpen((o) => !o)}
            >
              <CurrentIcon size={13} />
              <span>{current.label}</span>
              <ChevronDown size={13} />
            </button>
            {toolMenuOpen && (
              <div className="terminal__menu" role="menu" ref={menuRef}>
                {tools.map((tool) => {
                  const Icon = tool.icon;
                  const active = tool.id === shell;
                  return (
                    <button
                      type="button"
                      key={tool.id}
                      role="menuitem"
                      className={'terminal__menu-item' + (active ? ' terminal__menu-item--active' : '')}
                      onClick={() => pickPanelTool(tool.id)}
                    >
                      <Icon size={14} />
                      <span>{tool.label}</span>
                      {active && <Check size={13} className="terminal__menu-check" />}
                    </button>
                  );
                })}
              </div>
            )}
          </div>
          {selectionText ? (
            <button
              type="button"
              className="terminal__hbtn terminal__hbtn--selection"
              title={t('terminal.insertSelection', { text: selectionButtonTooltip(selectionText) })}
              onClick={sendSelectionToTerminal}
            >
              <MousePointerClick size={13} />
              <span>{t('terminal.selectionLabel', { text: selectionButtonLabel(selectionText) })}</span>
            </button>
          ) : null}
          <button
            type="button"
            className="terminal__hbtn"
            title={theme === 'dark' ? t('terminal.lightTheme') : t('terminal.darkTheme')}
            onClick={() => setTheme((v) => (v === 'dark' ? 'light' : 'dark'))}
          >
            {theme === 'dark' ? <Sun size={13} /> : <Moon size={13} />}
          </button>
          <button
            type="button"
            className="terminal__hbtn"
            title={t('terminal.restart', { tool: current.label })}
            onClick={() => setRestartCount((n) => n + 1)}
          >
            <RotateCcw size={13} />
          </button>
          <button type="button" className="terminal__close" title={t('terminal.collapse')} onClick={onCollapse}>
            <ChevronDown size={16} />
          </button>
        </div>
      </div>
      <div className="terminal__xterm" ref={hostRef} onContextMenu={openContextMenu} />
      {contextMenu && (
        <TerminalContextMenu
          at={contextMenu}
          onClose={closeContextMenu}
          onCopy={() => fromContextMenu('copy')}
          onPaste={() => fromContextMenu('paste')}
        />
      )}
    </section>
  );
});
