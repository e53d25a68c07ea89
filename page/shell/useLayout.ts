// The layout the user changes, kept in local storage and mirrored into the
// two CSS variables the grid reads.
import { useEffect, useState } from 'react';
import { flag, LAYOUT_KEYS, readLayout, write } from './layout';

function setCssPx(name: string, px: number): void {
  document.documentElement.style.setProperty(name, `${px}px`);
}

export function useLayout() {
  const [initial] = useState(readLayout);
  const [terminalHeight, setTerminalHeight] = useState(initial.terminalHeight);
  const [sidebarOpen, setSidebarOpen] = useState(initial.sidebarOpen);
  const [sidebarWidth, setSidebarWidth] = useState(initial.sidebarWidth);
  const [markdownMode, setMarkdownMode] = useState(initial.markdownMode);
  const [fullWidth, setFullWidth] = useState(initial.fullWidth);

  useEffect(() => {
    write(LAYOUT_KEYS.terminalHeight, String(terminalHeight));
    setCssPx('--terminal-h', terminalHeight);
  }, [terminalHeight]);
  useEffect(() => {
    write(LAYOUT_KEYS.sidebarWidth, String(sidebarWidth));
    setCssPx('--sidebar-w', sidebarWidth);
  }, [sidebarWidth]);
  useEffect(() => write(LAYOUT_KEYS.sidebarOpen, flag(sidebarOpen)), [sidebarOpen]);
  useEffect(() => write(LAYOUT_KEYS.markdownMode, flag(markdownMode)), [markdownMode]);
  useEffect(() => write(LAYOUT_KEYS.fullWidth, flag(fullWidth)), [fullWidth]);

  return {
    terminalHeight,
    setTerminalHeight,
    sidebarOpen,
    setSidebarOpen,
    sidebarWidth,
    setSidebarWidth,
    markdownMode,
    setMarkdownMode,
    fullWidth,
    setFullWidth,
  };
}
