// The terminal's tools, colour palettes and small helpers.
import type { ITheme } from '@xterm/xterm';
import { CodeXml, Gem, Sparkles, Terminal as TerminalIcon, type LucideIcon } from 'lucide-react';

export type ToolId = 'powershell' | 'cmd' | 'claude' | 'codex' | 'gemini';

export interface TerminalTool {
  id: ToolId;
  label: string;
  icon: LucideIcon;
}

// "powershell" runs the login shell here and "cmd" runs /bin/sh, so their
// labels name what actually runs; the ids stay what pty_start expects.
export const SHELL_FALLBACK_LABEL = 'shell';

export function terminalTools(shellName: string): TerminalTool[] {
  return [
    { id: 'powershell', label: shellName || SHELL_FALLBACK_LABEL, icon: TerminalIcon },
    { id: 'cmd', label: 'sh', icon: TerminalIcon },
    { id: 'claude', label: 'Claude Code', icon: Sparkles },
    { id: 'codex', label: 'Codex', icon: CodeXml },
    { id: 'gemini', label: 'Gemini CLI', icon: Gem },
  ];
}

export const DEFAULT_TOOL: ToolId = 'powershell';

// What a prompt button starts when the panel runs a shell.
export const DEFAULT_AGENT: ToolId = 'claude';

export function isAgentTool(id: string): boolean {
  return id === 'claude' || id === 'codex' || id === 'gemini';
}

export function toolOf(tools: TerminalTool[], id: string): TerminalTool {
  return tools.find((tool) => tool.id === id) ?? tools[0];
}

export type ThemeName = 'dark' | 'light';
export const THEME_STORAGE_KEY = 'terminal:theme';

export const TERMINAL_THEMES: Record<ThemeName, ITheme> = {
  dark: {
    background: '#1e1e1e',
    foreground: '#d4d4d4',
    cursor: '#d4d4d4',
    cursorAccent: '#1e1e1e',
    selectionBackground: '#264f78',
    black: '#000000',
    red: '#f48771',
    green: '#4ec9b0',
    yellow: '#dcdcaa',
    blue: '#569cd6',
    magenta: '#c586c0',
    cyan: '#9cdcfe',
    white: '#d4d4d4',
    brightBlack: '#666666',
    brightRed: '#f48771',
    brightGreen: '#4ec9b0',
    brightYellow: '#dcdcaa',
    brightBlue: '#569cd6',
    brightMagenta: '#c586c0',
    brightCyan: '#9cdcfe',
    brightWhite: '#ffffff',
  },
  light: {
    background: '#ffffff',
    foreground: '#1f2328',
    cursor: '#1f2328',
    cursorAccent: '#ffffff',
    selectionBackground: '#add6ff',
    black: '#24292e',
    red: '#cf222e',
    green: '#116329',
    yellow: '#7d4e00',
    blue: '#0969da',
    magenta: '#8250df',
    cyan: '#1b7c83',
    white: '#6e7781',
    brightBlack: '#57606a',
    brightRed: '#a40e26',
    brightGreen: '#1a7f37',
    brightYellow: '#633c01',
    brightBlue: '#218bff',
    brightMagenta: '#a475f9',
    brightCyan: '#3192aa',
    brightWhite: '#8c959f',
  },
};

// Only the exact stored words count; anything else starts dark.
export function initialTheme(stored: string | null): ThemeName {
  return stored === 'light' || stored === 'dark' ? stored : 'dark';
}

export function dirname(path: string): string {
  const last = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  return last <= 0 ? path : path.slice(0, last);
}

const CWD_MAX = 60;

export function shortenCwd(path: string): string {
  return path.length <= CWD_MAX ? path : '…' + path.slice(path.length - (CWD_MAX - 2));
}

export const EXIT_LINE = (text: string) => `\r\n\x1b[90m${text}\x1b[0m\r\n`;
export const NOTICE_LINE = (text: string) => `\r\n\x1b[33m${text}\x1b[0m\r\n`;

// The private OSC the session's script prints when an agent it ran has ended
// and a shell takes over the terminal (the native side's run-then-stay script).
export const AGENT_ENDED_OSC = 7770;
