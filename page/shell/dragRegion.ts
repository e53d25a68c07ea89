// The title bar is the window's drag region for a double press, which toggles
// maximize. A single press does not move the window: the system title bar does.
import { useEffect } from 'react';
import { isHosted } from '../host/core';
import { loadWebview } from '../host/plugins';

export const DRAG_REGION_ATTR = 'data-oradel-drag-region';

// Presses on the region's own controls are theirs, not the window's.
function onRegion(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  if (!target.closest(`[${DRAG_REGION_ATTR}]`)) return false;
  return target.closest('button, a, input, textarea, select, [role="menu"], [role="dialog"]') === null;
}

export function useDragRegionDoublePress(): void {
  useEffect(() => {
    const onDoubleClick = (e: MouseEvent) => {
      if (e.button !== 0 || !isHosted() || !onRegion(e.target)) return;
      loadWebview()
        .then((w) => w.toggleMaximize())
        .catch((err) => console.error('[toggleMaximize] failed:', err));
    };
    document.addEventListener('dblclick', onDoubleClick);
    return () => document.removeEventListener('dblclick', onDoubleClick);
  }, []);
}
