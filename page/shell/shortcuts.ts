// The application-wide shortcuts, decided by the physical key so that any
// keyboard layout works. Ctrl and Meta are the same; Alt is not looked at.
import { useEffect, useRef } from 'react';

export type ShortcutAction = 'save' | 'saveAs' | 'open' | 'toggleTerminal' | 'newFile' | 'undo' | 'redo' | 'toggleMarkdownMode';

export interface KeyLike {
  code: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
}

export function shortcutFor(e: KeyLike): ShortcutAction | null {
  if (!e.ctrlKey && !e.metaKey) return null;
  const shift = e.shiftKey;
  switch (e.code) {
    case 'KeyS':
      return shift ? 'saveAs' : 'save';
    case 'KeyO':
      return 'open';
    case 'Backquote':
      return 'toggleTerminal';
    case 'KeyN':
      return 'newFile';
    case 'KeyZ':
      return shift ? 'redo' : 'undo';
    case 'KeyY':
      return 'redo';
    case 'KeyM':
      return shift ? 'toggleMarkdownMode' : null;
    default:
      return null;
  }
}

// Programs in the terminal need their keys (Ctrl+Z suspends, Ctrl+S and Ctrl+O
// in editors, Ctrl+N in history): there only the panel's own toggle acts.
export function shortcutWhere(e: KeyLike, focusInTerminal: boolean): ShortcutAction | null {
  const action = shortcutFor(e);
  if (focusInTerminal && action !== 'toggleTerminal') return null;
  return action;
}

// Undo and redo never reach the focused element: they always mean the document.
const STOPPED: ReadonlySet<ShortcutAction> = new Set(['undo', 'redo']);

export type ShortcutHandlers = Record<ShortcutAction, () => void>;

// One capture-phase listener for the life of the frame; it reads the handlers
// of the latest render through a ref.
export function useGlobalShortcuts(handlers: ShortcutHandlers, focusInTerminal: () => boolean): void {
  const latest = useRef({ handlers, focusInTerminal });
  useEffect(() => {
    latest.current = { handlers, focusInTerminal };
  });
  useEffect(() => {
    const onKeyDown = (e: KeyboardEvent) => {
      const action = shortcutWhere(e, latest.current.focusInTerminal());
      if (!action) return;
      e.preventDefault();
      if (STOPPED.has(action)) e.stopPropagation();
      latest.current.handlers[action]();
    };
    document.addEventListener('keydown', onKeyDown, true);
    return () => document.removeEventListener('keydown', onKeyDown, true);
  }, []);
}
