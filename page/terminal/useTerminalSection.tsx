// The frame's terminal section: whether the panel exists and shows, the
// current tool, the title bar's terminal menu and the collapsed bar.
import { Check, ChevronDown, ChevronUp, Terminal as TerminalIcon } from 'lucide-react';
import { lazy, Suspense, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { commands } from '../host/commands';
import { isHosted } from '../host/core';
import { useT } from '../i18n';
import type { TerminalControls, UseTerminalSection } from '../shell/sections';
import { useDismiss } from '../shared/useDismiss';
import type { TerminalHandle } from './Terminal';
import { DEFAULT_AGENT, DEFAULT_TOOL, isAgentTool, terminalTools, toolOf, type TerminalTool } from './terminalTools';
import '@fontsource/jetbrains-mono/400.css';
import './terminal.css';

// The emulator is over a third of the page's code: it loads
// with the panel's first start. Texts sent meanwhile wait for its handle; its
// font and the panel's sheet stay with the page, so the collapsed bar is styled.
const Terminal = lazy(() => import('./Terminal').then((m) => ({ default: m.Terminal })));

interface MenuProps {
  tools: TerminalTool[];
  started: boolean;
  visible: boolean;
  currentTool: string;
  pickTool(id: string): void;
  hide(): void;
  start(): void;
}

function TitlebarTerminalMenu({ tools, started, visible, currentTool, pickTool, hide, start }: MenuProps) {
  const t = useT();
  const [open, setOpen] = useState(false);
  const wrapRef = useRef<HTMLDivElement>(null);

  const closeMenu = useCallback(() => setOpen(false), []);
  useDismiss(open, wrapRef, closeMenu);

  const shown = started && visible;
  return (
    <div className="titlebar__menu-wrap" ref={wrapRef}>
      <button
        type="button"
        className={'btn btn--sm' + (shown || open ? ' btn--active' : '')}
        title={t('app.terminalTooltip')}
        onClick={() => setOpen((o) => !o)}
      >
        <TerminalIcon size={13} />
        <span>{t('terminal.title')}</span>
        <ChevronDown size={12} />
      </button>
      {open && (
        <div className="titlebar__menu" role="menu">
          {tools.map((tool) => {
            const Icon = tool.icon;
            return (
              <button
                type="button"
                key={tool.id}
                role="menuitem"
                className="titlebar__menu-item"
                onClick={() => {
                  setOpen(false);
                  pickTool(tool.id);
                }}
              >
                <Icon size={13} />
                <span>{tool.label}</span>
                {started && tool.id === currentTool && <Check size={13} className="titlebar__menu-check" />}
              </button>
            );
          })}
          {started && <div className="titlebar__menu-sep" />}
          {started && (
            <button
              type="button"
              role="menuitem"
              className="titlebar__menu-item"
              onClick={() => {
                setOpen(false);
                if (visible) hide();
                else start();
              }}
            >
              {visible ? <ChevronDown size={13} /> : <ChevronUp size={13} />}
              <span>{visible ? t('app.collapseTerminal') : t('app.expandTerminal')}</span>
            </button>
          )}
        </div>
      )}
    </div>
  );
}

function TerminalMinbar({ tool, onExpand }: { tool: TerminalTool; onExpand(): void }) {
  const t = useT();
  const Icon = tool.icon;
  return (
    <div className="terminal-minbar">
      <button type="button" className="terminal-minbar__main" title={t('app.expandTerminal')} onClick={onExpand}>
        <Icon size={13} />
        <span>{t('app.terminalLabel', { tool: tool.label })}</span>
        <span className="terminal-minbar__hint">{t('app.collapsedHint')}</span>
        <ChevronUp size={14} />
      </button>
    </div>
  );
}

// The login shell's name labels the default tool; asked once per page.
function useShellName(): string {
  const [name, setName] = useState('');
  useEffect(() => {
    if (!isHosted()) return;
    commands
      .ptyDefaultShell()
      .then(setName)
      .catch(() => {});
  }, []);
  return name;
}

export const useTerminalSection: UseTerminalSection = ({ filePath, selectionText }) => {
  const [started, setStarted] = useState(false);
  const [visible, setVisible] = useState(false);
  const [currentTool, setCurrentTool] = useState<string>(DEFAULT_TOOL);
  const shellName = useShellName();
  const tools = useMemo(() => terminalTools(shellName), [shellName]);
  const handleRef = useRef<TerminalHandle | null>(null);
  const waitingTexts = useRef<{ text: string; prompt: boolean }[]>([]);
  const currentToolRef = useRef(currentTool);
  currentToolRef.current = currentTool;
  const focusedWhenLeft = useRef(false);

  const start = useCallback(() => {
    setStarted(true);
    setVisible(true);
  }, []);
  const hide = useCallback(() => setVisible(false), []);
  const toggle = useCallback(() => {
    setStarted(true);
    setVisible((v) => !v);
  }, []);

  const pickTool = useCallback(
    (id: string) => {
      if (!started) {
        setCurrentTool(id);
        start();
      } else if (id === currentTool) {
        setVisible((v) => !v);
      } else {
        setCurrentTool(id);
        setVisible(true);
      }
    },
    [started, currentTool, start],
  );

  // Texts sent before the panel exists wait for its handle.
  const attach = useCallback((handle: TerminalHandle | null) => {
    handleRef.current = handle;
    if (!handle) return;
    for (const { text, prompt } of waitingTexts.current.splice(0)) {
      if (prompt) handle.sendPrompt(text);
      else handle.sendText(text);
    }
  }, []);

  const controls: TerminalControls = useMemo(
    () => ({
      start,
      sendText: (text: string) => {
        if (handleRef.current) handleRef.current.sendText(text);
        else waitingTexts.current.push({ text, prompt: false });
      },
      sendPrompt: (text: string) => {
        start();
        if (handleRef.current) return handleRef.current.sendPrompt(text);
        // The panel is yet to mount: it mounts with the agent rather than a shell.
        if (!isAgentTool(currentToolRef.current)) setCurrentTool(DEFAULT_AGENT);
        waitingTexts.current.push({ text, prompt: true });
      },
    }),
    [start],
  );

  // The keyboard goes back to the terminal on return only when it was there.
  useEffect(() => {
    const onBlur = () => {
      focusedWhenLeft.current = handleRef.current?.hasFocus() ?? false;
    };
    window.addEventListener('blur', onBlur);
    return () => window.removeEventListener('blur', onBlur);
  }, []);

  const visibleRef = useRef(visible);
  visibleRef.current = visible;
  const onWindowFocus = useCallback(() => {
    if (!isHosted() || !visibleRef.current || !focusedWhenLeft.current) return;
    handleRef.current?.focus();
  }, []);

  const hasFocus = useCallback(() => handleRef.current?.hasFocus() ?? false, []);

  const tool = toolOf(tools, currentTool);
  // The same element while nothing of it changed: the title bar it sits in is kept from re-rendering on every key.
  const titlebarMenu = useMemo(
    () => (
      <TitlebarTerminalMenu
        tools={tools}
        started={started}
        visible={visible}
        currentTool={currentTool}
        pickTool={pickTool}
        hide={hide}
        start={start}
      />
    ),
    [tools, started, visible, currentTool, pickTool, hide, start],
  );
  return {
    started,
    visible,
    toggle,
    controls,
    titlebarMenu,
    panel: started ? (
      <Suspense fallback={null}>
        <Terminal
          ref={attach}
          filePath={filePath}
          visible={visible}
          onCollapse={hide}
          selectionText={selectionText}
          shell={currentTool}
          onShellChange={setCurrentTool}
          tools={tools}
        />
      </Suspense>
    ) : null,
    minbar: started && !visible ? <TerminalMinbar tool={tool} onExpand={start} /> : null,
    onWindowFocus,
    hasFocus,
  };
};
