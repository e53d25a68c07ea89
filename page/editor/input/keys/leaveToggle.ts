// A toggle's child is left with the keyboard as a list item is: Enter on an
// empty last child, or Shift+Tab on any child, moves it out to just after the
// toggle, so a toggle ending the document does not hold the caret.
import { findBlock } from '../../model/blockTree';
import type { EditorRuntime } from '../../model/runtime';

/**
 * Moves the child `id` of a toggle out after it, the caret at `caret` of its text;
 * `emptyLast`: only an empty last child. False where it does not apply.
 */
export function leaveToggle(rt: EditorRuntime, id: string, emptyLast: boolean, caret = 0): boolean {
  const api = rt.api();
  const loc = findBlock(api.blocks, id);
  const parent = loc?.parent;
  if (!loc || !parent || parent.type !== 'toggle') return false;
  const block = loc.container[loc.index];
  if ((block.indent ?? 0) > 0) return false;
  if (emptyLast && (block.content !== '' || block.type === 'toggle' || loc.index !== loc.container.length - 1)) return false;
  api.move(id, parent.id, 'after');
  api.focusAt(id, caret);
  return true;
}
