// Menus, popovers and popups open at a point and must stay inside the window:
// one that would reach past the right or bottom edge opens to the other side
// of its anchor when it fits there, else it moves back in.
import { useLayoutEffect, type RefObject } from 'react';

/** Space kept between a panel and the window's edges, in pixels. */
export const WINDOW_MARGIN = 8;

export interface Size {
  width: number;
  height: number;
}

export interface Placement {
  top: number;
  left: number;
  /** Where the panel's bottom edge goes when it does not fit below `top`. */
  bottomAbove?: number;
  /** Where its right edge goes when it does not fit right of `left`. */
  rightBefore?: number;
}

function axis(start: number, size: number, room: number, alternativeEnd: number | undefined): number {
  const max = room - WINDOW_MARGIN - size;
  if (start <= max) return Math.max(WINDOW_MARGIN, start);
  if (alternativeEnd !== undefined && alternativeEnd - size >= WINDOW_MARGIN) return Math.min(max, alternativeEnd - size);
  return Math.max(WINDOW_MARGIN, max);
}

export function placeInWindow(at: Placement, size: Size, view: Size): { top: number; left: number } {
  return {
    top: axis(at.top, size.height, view.height, at.bottomAbove),
    left: axis(at.left, size.width, view.width, at.rightBefore),
  };
}

/**
 * Places the fixed element of `ref` after every render, before it is painted.
 * `place` answers where the element wants to be for its size; null leaves it to its style sheet.
 */
export function useInWindow(ref: RefObject<HTMLElement | null>, place: ((size: Size) => Placement) | null): void {
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el || !place) return;
    // Measured at the window's corner, where no edge squeezes it.
    el.style.top = '0px';
    el.style.left = '0px';
    const box = el.getBoundingClientRect();
    const size = { width: box.width, height: box.height };
    const { top, left } = placeInWindow(place(size), size, { width: window.innerWidth, height: window.innerHeight });
    el.style.top = `${top}px`;
    el.style.left = `${left}px`;
  });
}
