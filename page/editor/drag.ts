// Presses on a row's grip: a press released without moving DRAG_THRESHOLD pixels
// opens the grip menu below the grip; a move past it starts a block drag.
import type { EditorRuntime } from './runtime';

export const DRAG_THRESHOLD = 5;

export function startBlockDrag(rt: EditorRuntime, blockId: string, down: MouseEvent, grip: Element): void {
  const rect = grip.getBoundingClientRect();
  const x0 = down.clientX;
  const y0 = down.clientY;
  let started = false;
  const onMove = (e: MouseEvent) => {
    if (started) return;
    const dx = e.clientX - x0;
    const dy = e.clientY - y0;
    if (dx * dx + dy * dy < DRAG_THRESHOLD * DRAG_THRESHOLD) return;
    started = true;
    rt.setUi({ draggingBlockId: blockId, blockDropTarget: null, imageDropTarget: null });
  };
  const onUp = () => {
    document.removeEventListener('mousemove', onMove);
    document.removeEventListener('mouseup', onUp);
    if (started) {
      rt.setUi({ draggingBlockId: null, blockDropTarget: null });
    } else {
      rt.setUi({ openGripMenu: { id: blockId, top: rect.bottom + 4, left: rect.left } });
    }
  };
  document.addEventListener('mousemove', onMove);
  document.addEventListener('mouseup', onUp);
}
