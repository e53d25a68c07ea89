// A long document's rows are put in place a slice at a time: the first screen at
// once, the rest in transitions between events, so the document paints early
// and a keystroke interrupts the work instead of waiting for it. All rows are in
// the document once the slices are done; edits never take rows out again.
import { startTransition, useEffect, useRef, useState } from 'react';

// Enough rows to fill a tall screen even with the shortest rows, and no more:
// every row of the first pass delays the first paint.
const FIRST_ROWS = 60;
const ROWS_PER_SLICE = 250;

// Another document: none of its first blocks was in the last list.
function isOtherDocument(last: readonly string[], ids: readonly string[]): boolean {
  if (last.length === 0 || last === ids) return false;
  const known = new Set(last);
  return !ids.slice(0, 8).some((id) => known.has(id));
}

export function useProgressiveIds(ids: readonly string[]): readonly string[] {
  const [grow, setGrow] = useState<{ base: readonly string[] | null; limit: number }>({ base: null, limit: FIRST_ROWS });
  const last = useRef<readonly string[]>([]);
  let limit = grow.limit;
  if (grow.base !== ids && isOtherDocument(last.current, ids)) {
    limit = FIRST_ROWS;
    setGrow({ base: ids, limit });
  }
  useEffect(() => {
    last.current = ids;
  });
  useEffect(() => {
    if (limit >= ids.length) return;
    // Each slice waits for a frame: WebKitGTK paints only once the tasks queued
    // before it are done, so slices in plain timers kept the first screen from showing.
    let timer: ReturnType<typeof setTimeout> | undefined;
    const grow = () => {
      timer = setTimeout(() => startTransition(() => setGrow((g) => ({ ...g, limit: g.limit + ROWS_PER_SLICE }))), 0);
    };
    const frame = typeof requestAnimationFrame === 'function' ? requestAnimationFrame(grow) : (grow(), 0);
    return () => {
      if (frame) cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [limit, ids.length]);
  return limit >= ids.length ? ids : ids.slice(0, limit);
}
