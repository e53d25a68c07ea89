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
    // Both presses must be the region's: a control the first press opened or
    // moved can leave the second one on the bare title bar.
    let firstOnRegion = false;
    const onPress = (e: MouseEvent) => {
      if (e.button === 0 && e.detail <= 1) firstOnRegion = onRegion(e.target);
    };
    const onDoubleClick = (e: MouseEvent) => {
      if (e.button !== 0 || !isHosted() || !firstOnRegion || !onRegion(e.target)) return;
      loadWebview()
        .then((w) => w.toggleMaximize())
        .catch((err) => console.error('[toggleMaximize] failed:', err));
    };
    document.addEventListener('mousedown', onPress, true);
    document.addEventListener('dblclick', onDoubleClick);
    return () => {
      document.removeEventListener('mousedown', onPress, true);
      document.removeEventListener('dblclick', onDoubleClick);
    };
  }, []);
}
