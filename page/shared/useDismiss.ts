// Closes a menu or a popover on a mouse press outside its parts and on Escape.
import { useEffect, useRef, type RefObject } from 'react';

type Part = RefObject<HTMLElement | null>;

/**
 * While `open`, a press outside every part calls `close`, and so does Escape
 * unless `escape` is given (a menu with a submenu closes the submenu first).
 */
export function useDismiss(open: boolean, parts: Part | Part[], close: () => void, escape?: () => void): void {
  const latest = useRef({ parts, close, escape });
  latest.current = { parts, close, escape };
  useEffect(() => {
    if (!open) return;
    const onPress = (e: MouseEvent) => {
      const { parts, close } = latest.current;
      const list = Array.isArray(parts) ? parts : [parts];
      const target = e.target instanceof Node ? e.target : null;
      if (!list.some((p) => !!target && !!p.current?.contains(target))) close();
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      e.preventDefault();
      const { close, escape } = latest.current;
      (escape ?? close)();
    };
    document.addEventListener('mousedown', onPress);
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('mousedown', onPress);
      document.removeEventListener('keydown', onKey);
    };
  }, [open]);
}
