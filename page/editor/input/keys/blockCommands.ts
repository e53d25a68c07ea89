// The structural keys as commands over plain state: the blocks and the
// selection in, store operations out. They read no page, so a test runs them
// over a bare store; the key adapters (blockKeys.ts, rowCallbacks.ts) only
// decide which command a key runs.
import { LIST_TYPES, type Block, type BlockType } from '../../model/block';
import { findBlock, flattenBlocks, getBlock } from '../../model/blockTree';
import { joinsPrevious, type BlockSelection, type DocumentStoreApi } from '../../model/documentStore';
import { splitInline } from '../../inline/splitInline';
import { isImageOnly } from '../../inline/inlineText';

export interface EditorState {
  blocks: Block[];
  selection: BlockSelection | null;
}

export type StoreOperations = Pick<
  DocumentStoreApi,
  | 'indent'
  | 'outdent'
  | 'move'
  | 'focusAt'
  | 'splitBlock'
  | 'insertBefore'
  | 'insertAfter'
  | 'mergeWithPrevious'
  | 'changeType'
  | 'unwrapToggle'
  | 'enterToggleChild'
  | 'enterToggleSibling'
  | 'updateContent'
  | 'focusNeighbor'
>;

/** Applies operations to the store; the key is taken by the first dispatch. */
export type Dispatch = (operation: (store: StoreOperations) => void) => void;

/** True when the command took the key, whether or not it changed anything. */
export type Command = (state: EditorState, dispatch: Dispatch) => boolean;

const NO_TAB: ReadonlySet<BlockType> = new Set(['code', 'divider', 'table']);

interface CaretIn {
  block: Block;
  /** Where the selection ends in the block (a selection going on past it: the block's end). */
  end: number;
  /** The caret stands at the block's start: no selection, nothing before it. */
  collapsedAtStart: boolean;
  atStart: boolean;
}

// The block of the selection's anchor, as the page's selection reads it.
function caretIn(state: EditorState): CaretIn | null {
  const sel = state.selection;
  const block = sel && getBlock(state.blocks, sel.anchor.blockId);
  if (!sel || !block) return null;
  const { anchor, head } = sel;
  let end = anchor.offset;
  if (head.blockId === anchor.blockId) end = Math.max(anchor.offset, head.offset);
  else if (follows(state.blocks, head.blockId, anchor.blockId)) end = block.content.length;
  const collapsed = head.blockId === anchor.blockId && head.offset === anchor.offset;
  const atStart = anchor.offset <= 0;
  return { block, end: Math.min(end, block.content.length), atStart, collapsedAtStart: collapsed && atStart };
}

function follows(blocks: Block[], id: string, than: string): boolean {
  const order = flattenBlocks(blocks).map((b) => b.id);
  return order.indexOf(id) > order.indexOf(than);
}

/** With the caret in block `id`: the state's selection when it is there, else the caret at the block's end. */
export function stateIn(state: EditorState, id: string): EditorState {
  if (state.selection?.anchor.blockId === id) return state;
  const offset = getBlock(state.blocks, id)?.content.length ?? 0;
  return { ...state, selection: { anchor: { blockId: id, offset }, head: { blockId: id, offset } } };
}

/**
 * A toggle's child is left with the keyboard as a list item is: moved out to
 * just after the toggle, the caret at `caret` of its text. `emptyLast`: only an
 * empty last child (Enter); any child otherwise (Shift+Tab).
 */
function leaveToggle(state: EditorState, dispatch: Dispatch, id: string, emptyLast: boolean, caret: number): boolean {
  const loc = findBlock(state.blocks, id);
  const parent = loc?.parent;
  if (!loc || !parent || parent.type !== 'toggle') return false;
  const block = loc.container[loc.index];
  if ((block.indent ?? 0) > 0) return false;
  if (emptyLast && (block.content !== '' || block.type === 'toggle' || loc.index !== loc.container.length - 1)) return false;
  dispatch((s) => {
    s.move(id, parent.id, 'after');
    s.focusAt(id, caret);
  });
  return true;
}

/** Tab: the block one level in. */
export const indentBlock: Command = (state, dispatch) => {
  const at = caretIn(state);
  if (!at || NO_TAB.has(at.block.type)) return false;
  dispatch((s) => s.indent(at.block.id));
  return true;
};

/** Shift+Tab: a toggle's child out of it, else the block one level out. */
export const outdentBlock: Command = (state, dispatch) => {
  const at = caretIn(state);
  if (!at || NO_TAB.has(at.block.type)) return false;
  if (leaveToggle(state, dispatch, at.block.id, false, at.end)) return true;
  dispatch((s) => s.outdent(at.block.id));
  return true;
};

function splitAt(dispatch: Dispatch, id: string, offset: number, type: BlockType): void {
  dispatch((s) => {
    const created = s.splitBlock(id, offset, type);
    // Typing goes on where the caret was: before the moved text.
    s.focusAt(created, 0);
  });
}

/** Enter taken by a block's own element: an empty last child leaves its toggle, else the block splits at the caret. */
export const splitBlock: Command = (state, dispatch) => {
  const at = caretIn(state);
  if (!at || at.block.type === 'toggle') return false;
  if (leaveToggle(state, dispatch, at.block.id, true, 0)) return true;
  splitAt(dispatch, at.block.id, at.end, LIST_TYPES.has(at.block.type) ? at.block.type : 'p');
  return true;
};

/** Enter reaching the editor: as splitBlock, but at a paragraph's start a new one goes before it. */
export const enterBlock: Command = (state, dispatch) => {
  const at = caretIn(state);
  if (!at) return false;
  const { block } = at;
  if (block.type === 'toggle') return true;
  if (leaveToggle(state, dispatch, block.id, true, 0)) return true;
  if (LIST_TYPES.has(block.type)) splitAt(dispatch, block.id, at.end, block.type);
  else if (at.atStart && block.content !== '' && !isImageOnly(block.content))
    dispatch((s) => s.insertBefore(block.id, 'p', true));
  else splitAt(dispatch, block.id, at.end, 'p');
  return true;
};

/** Enter in a toggle's title: its text after the caret opens its first child (open) or a new toggle (closed). */
export const enterToggleTitle: Command = (state, dispatch) => {
  const at = caretIn(state);
  if (!at || at.block.type !== 'toggle') return false;
  const { block } = at;
  const stored = block.content;
  const atEnd = at.end >= stored.length;
  const { head, tail } = splitInline(stored, atEnd ? stored.length : at.end);
  if (!block.collapsed) dispatch((s) => s.enterToggleChild(block.id, head, tail));
  else if (atEnd) {
    dispatch((s) => {
      // The title typed into shows its text rendered again, as the focus leaves it.
      s.updateContent(block.id, stored, { offset: stored.length });
      s.insertAfter(block.id, 'p');
    });
  } else dispatch((s) => s.enterToggleSibling(block.id, head, tail));
  return true;
};

/**
 * Backspace at a block's start: a toggle unwraps, an indented block outdents,
 * a list item becomes a paragraph, another block joins the one before it. Any
 * Backspace in a block ends here; only these take it from the engine.
 */
export const backspaceAtStart: Command = (state, dispatch) => {
  const at = caretIn(state);
  if (!at) return false;
  const { block, collapsedAtStart } = at;
  const id = block.id;
  if (block.type === 'toggle') {
    if (block.content.trim() !== '' && collapsedAtStart) dispatch((s) => s.unwrapToggle(id));
    return true;
  }
  if (!LIST_TYPES.has(block.type)) {
    if ((block.indent ?? 0) >= 1 && collapsedAtStart) dispatch((s) => s.outdent(id));
    else if (collapsedAtStart && joinsPrevious(state.blocks, id)) dispatch((s) => s.mergeWithPrevious(id));
    return true;
  }
  if (block.content.trim() === '') dispatch((s) => s.changeType(id, 'p'));
  else if (collapsedAtStart) {
    dispatch((s) => {
      s.changeType(id, 'p');
      s.focusAt(id, 0);
    });
  }
  return true;
};

/** ArrowUp or ArrowDown in a list item: the caret to the shown block above or below, at the column `x`. */
export function listArrow(dir: -1 | 1, x: number | undefined): Command {
  return (state, dispatch) => {
    const at = caretIn(state);
    if (!at || !LIST_TYPES.has(at.block.type)) return false;
    dispatch((s) => s.focusNeighbor(at.block.id, dir, x));
    return true;
  };
}
