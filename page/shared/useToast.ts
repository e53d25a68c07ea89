// The editor's toast: a newer one replaces the text at once, and every timer
// clears whatever toast shows when it fires.
import { useCallback, useEffect, useRef } from 'react';

export const DEFAULT_TOAST_MS = 1500;

export function useToast(setText: (text: string | null) => void): (text: string, ms?: number) => void {
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());
  useEffect(() => {
    const pending = timers.current;
    return () => {
      for (const t of pending) clearTimeout(t);
      pending.clear();
    };
  }, []);
  return useCallback(
    (text: string, ms = DEFAULT_TOAST_MS) => {
      setText(text);
      const timer = setTimeout(() => {
        timers.current.delete(timer);
        setText(null);
      }, ms);
      timers.current.add(timer);
    },
    [setText],
  );
}
