// Where a drop at a point of the window lands, and the block a drop creates there.
import type { BlockType } from '../model/block';
import type { DropTarget } from '../model/editorState';
import type { EditorRuntime } from '../model/runtime';

function before(id: string, rect: DOMRect, y: number): DropTarget {
  return { blockId: id, position: y < rect.top + rect.height / 2 ? 'before' : 'after' };
}

export function dropTargetAt(x: number, y: number): DropTarget | null {
  const el = document.elementFromPoint(x, y);
  const inner = el?.closest('.editor__inner');
  if (!el || !inner) return null;
  const hint = el.closest('[data-toggle-empty]')?.getAttribute('data-toggle-empty');
  if (hint) return { blockId: hint, position: 'into-end' };
  const row = el.closest('.block-row');
  if (row) {
    const id = row.getAttribute('data-block-id');
    return id ? before(id, row.getBoundingClientRect(), y) : null;
  }
  const rows = Array.from(inner.querySelectorAll('[data-block-id]'));
  if (rows.length === 0) return null;
  const first = rows[0];
  const last = rows[rows.length - 1];
  const idOf = (r: Element) => r.getAttribute('data-block-id') ?? '';
  if (y < first.getBoundingClientRect().top) return { blockId: idOf(first), position: 'before' };
  if (y >= last.getBoundingClientRect().bottom) return { blockId: idOf(last), position: 'after' };
  let best = rows[0];
  let bestRect = best.getBoundingClientRect();
  let bestDistance = Infinity;
  for (const r of rows) {
    const rect = r.getBoundingClientRect();
    const distance = Math.abs(rect.top + rect.height / 2 - y);
    if (distance < bestDistance) {
      best = r;
      bestRect = rect;
      bestDistance = distance;
    }
  }
  return before(idOf(best), bestRect, y);
}

/** Creates an empty block of `type` at the target; the new block takes the focus. */
export function insertAtDropTarget(rt: EditorRuntime, target: DropTarget, type: BlockType = 'p'): string {
  const api = rt.api();
  if (target.position === 'before') return api.insertBefore(target.blockId, type, false);
  if (target.position === 'into-end') return api.insertAsLastChild(target.blockId, type);
  return api.insertAfter(target.blockId, type);
}
