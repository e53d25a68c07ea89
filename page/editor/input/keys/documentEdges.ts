// Ctrl+Home and Ctrl+End: each block is an editable of its own, so the
// engine's own keys stop at the block's edges; these go to the document's.
import type { Block } from '../../model/block';
import { visibleBlocks } from '../../model/blockTree';
import type { EditorRuntime } from '../../model/runtime';
import { targetIsField, type KeyCommand } from './dispatcher';

// Blocks that take no caret of their own.
const NO_CARET: ReadonlySet<Block['type']> = new Set(['divider', 'table']);

export const documentEdgeKey: KeyCommand = (rt: EditorRuntime, e: KeyboardEvent) => {
  if (!(e.ctrlKey || e.metaKey) || e.shiftKey || e.altKey || (e.key !== 'Home' && e.key !== 'End') || targetIsField(e))
    return false;
  const shown = visibleBlocks(rt.api().blocks).filter((b) => !NO_CARET.has(b.type));
  const target = e.key === 'Home' ? shown[0] : shown[shown.length - 1];
  if (!target) return false;
  e.preventDefault();
  e.stopPropagation();
  rt.api().focusAt(target.id, e.key === 'Home' ? 0 : target.content.length);
  return true;
};
