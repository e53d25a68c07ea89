// Presses on a row's grip: a press released without moving DRAG_THRESHOLD pixels
// opens the grip menu below the grip; a move past it starts a block drag, and
// the release moves the block to the target under the pointer.
import { dropTargetAt } from '../images/dropTarget';
import type { DropTarget } from '../model/editorState';
import type { EditorRuntime } from '../model/runtime';

export const DRAG_THRESHOLD = 5;

export function startBlockDrag(rt: EditorRuntime, blockId: string, down: MouseEvent, grip: Element): void {
  const rect = grip.getBoundingClientRect();
  const x0 = down.clientX;
  const y0 = down.clientY;
  let started = false;
  // The drag's own current target: state set through React may not have rendered yet.
  let target: DropTarget | null = null;
  const onMove = (e: MouseEvent) => {
    if (!started) {
      const dx = e.clientX - x0;
      const dy = e.clientY - y0;
      if (dx * dx + dy * dy < DRAG_THRESHOLD * DRAG_THRESHOLD) return;
      started = true;
      rt.setUi({ draggingBlockId: blockId, blockDropTarget: null, imageDropTarget: null });
      document.body.style.cursor = 'grabbing';
      document.body.style.userSelect = 'none';
    }
    const t = dropTargetAt(e.clientX, e.clientY);
    target = t && t.blockId !== blockId ? t : null;
    rt.setUi({ blockDropTarget: target });
  };
  const onUp = () => {
    document.removeEventListener('mousemove', onMove);
    document.removeEventListener('mouseup', onUp);
    document.body.style.cursor = '';
    document.body.style.userSelect = '';
    if (started) {
      if (target) rt.api().move(blockId, target.blockId, target.position);
      rt.setUi({ draggingBlockId: null, blockDropTarget: null });
    } else {
      rt.setUi({ openGripMenu: { id: blockId, top: rect.bottom + 4, left: rect.left, bottomAbove: rect.top - 4 } });
    }
  };
  document.addEventListener('mousemove', onMove);
  document.addEventListener('mouseup', onUp);
}
