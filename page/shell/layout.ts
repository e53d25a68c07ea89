// The frame's layout: what it keeps in local storage, how a stored value reads,
// and the bounds a drag gives.
export const TERMINAL_DEFAULT_HEIGHT = 240;
export const TERMINAL_MIN_HEIGHT = 100;
export const TERMINAL_RESERVED_HEIGHT = 200;
export const STATUSBAR_ALLOWANCE = 24;
export const SIDEBAR_DEFAULT_WIDTH = 240;
export const SIDEBAR_MIN_WIDTH = 160;
export const SIDEBAR_MAX_WIDTH = 480;

export const LAYOUT_KEYS = {
  terminalHeight: 'terminalHeight',
  sidebarOpen: 'sidebarOpen',
  sidebarWidth: 'sidebarWidth',
  markdownMode: 'markdownMode',
  fullWidth: 'fullWidth',
} as const;

export interface Layout {
  terminalHeight: number;
  sidebarOpen: boolean;
  sidebarWidth: number;
  markdownMode: boolean;
  fullWidth: boolean;
}

/** Leading white space, an optional sign and the leading digits; the rest is ignored. */
export function parseStoredInt(text: string | null, fallback: number): number {
  if (text === null) return fallback;
  const m = /^\s*([+-]?\d+)/.exec(text);
  if (!m) return fallback;
  const n = Number.parseInt(m[1], 10);
  return Number.isSafeInteger(n) ? n : fallback;
}

function read(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function write(key: string, value: string): void {
  try {
    localStorage.setItem(key, value);
  } catch {
    // Storage refused (private mode, quota): the layout lasts for this page.
  }
}

// No bounds on reading: a stored value outside the drag bounds stays until the next drag.
export function readLayout(get: (key: string) => string | null = read): Layout {
  return {
    terminalHeight: parseStoredInt(get(LAYOUT_KEYS.terminalHeight), TERMINAL_DEFAULT_HEIGHT),
    sidebarOpen: get(LAYOUT_KEYS.sidebarOpen) !== '0',
    sidebarWidth: parseStoredInt(get(LAYOUT_KEYS.sidebarWidth), SIDEBAR_DEFAULT_WIDTH),
    markdownMode: get(LAYOUT_KEYS.markdownMode) === '1',
    fullWidth: get(LAYOUT_KEYS.fullWidth) === '1',
  };
}

export const flag = (on: boolean) => (on ? '1' : '0');

export function sidebarWidthAt(pointerX: number): number {
  return Math.min(SIDEBAR_MAX_WIDTH, Math.max(SIDEBAR_MIN_WIDTH, pointerX));
}

// The lower bound wins in a window too low for both.
export function terminalHeightAt(pointerY: number, windowHeight: number): number {
  const upper = windowHeight - TERMINAL_RESERVED_HEIGHT;
  const wanted = windowHeight - pointerY - STATUSBAR_ALLOWANCE;
  return Math.max(TERMINAL_MIN_HEIGHT, Math.min(upper, wanted));
}

export interface RootState {
  terminalShown: boolean;
  terminalCollapsed: boolean;
  sidebarOpen: boolean;
  fullWidth: boolean;
}

export function rootClasses(s: RootState): string {
  return [
    'app',
    s.terminalShown && 'app--with-terminal',
    s.terminalCollapsed && 'app--terminal-min',
    s.sidebarOpen && 'app--with-sidebar',
    s.fullWidth && 'app--fullwidth',
  ]
    .filter(Boolean)
    .join(' ');
}
