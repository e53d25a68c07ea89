// Removing a selection across blocks, for a cut and for what is typed over it:
// exactly the selected text goes. The first block keeps what is before the
// selection, the last what follows it, the blocks between go. Two ends in one
// list join, as Backspace at the start of the last joins them. Ends on the two
// sides of a toggle's edge stay apart, each where it was: text outside a toggle
// never moves into it, nor the other way. A toggle whose title was selected
// keeps its children that were not, under an empty title.
import { INLINE_LINE_TYPES, type Block } from '../model/block';
import { findBlock, getBlock, isDescendant } from '../model/blockTree';
import type { EditorRuntime } from '../model/runtime';
import { blockTextElement } from '../surface/caret';
import { sourceOnScreen } from '../surface/blockWriter';
import { splitInline } from '../inline/splitInline';
import { joinInline } from '../inline/inlineSlice';
import { joinKeepingLiterals } from '../inline/keepLiterals';
import { cutsWholeBlocks, type BlocksSelection } from './selectionMarkdown';

export interface CaretAt {
  id: string;
  /** Source offset in the block's content. */
  at: number;
  /** The block's content now (the store's blocks read in the same event are still those before). */
  content: string;
}

// What a block keeps of its text before `at` (or after it): cut there as Enter splits it.
function keptPart(block: Block, at: number, keep: 'head' | 'tail'): string {
  const el = blockTextElement(block.id);
  if (el && sourceOnScreen(el)) return keep === 'head' ? block.content.slice(0, at) : block.content.slice(at);
  return splitInline(block.content, at)[keep];
}

// The typed text at the join: a star shown as text before it must not pair with
// markup after it ("*b c!" + "x" + "*eta*"), so it is escaped as a join escapes it.
function typedAtJoin(joined: { text: string; at: number }, head: string, tail: string, typed: string) {
  const typedIn = { text: joined.text.slice(0, joined.at) + typed + joined.text.slice(joined.at), at: joined.at + typed.length };
  return typed === '' ? typedIn : joinKeepingLiterals(head + typed, tail, typedIn);
}

const parentOf = (blocks: Block[], id: string) => findBlock(blocks, id)?.parent?.id ?? null;

/**
 * Removes the selection, with `typed` put where it was (as source text), in the
 * store calls of the caller's undo step; answers where the caret goes, or null
 * when the selection cannot be removed (only text joins: a selection that starts
 * or ends in a table, a code block, a divider or a toggle's title stays).
 */
export function removeAcross(rt: EditorRuntime, sel: BlocksSelection, typed = ''): CaretAt | null {
  const api = rt.api();
  const first = getBlock(api.blocks, sel.ids[0]);
  const last = getBlock(api.blocks, sel.ids[sel.ids.length - 1]);
  if (!first || !last || !INLINE_LINE_TYPES.has(first.type) || !INLINE_LINE_TYPES.has(last.type)) return null;
  const head = keptPart(first, sel.from, 'head');
  const tail = keptPart(last, sel.to, 'tail');
  const between = sel.ids.slice(1, -1);
  if (parentOf(api.blocks, first.id) === parentOf(api.blocks, last.id)) {
    // Blocks between that hold children not selected would lose them.
    if (!cutsWholeBlocks(api.blocks, sel.ids)) return null;
    const { text, at } = typedAtJoin(joinInline(head, tail), head, tail, typed);
    api.updateContent(first.id, text, { offset: at, face: 'source' });
    for (const id of sel.ids.slice(1).reverse()) api.remove(id);
    // The joined block shows its source, as after any edit made as seen,
    // whether or not its element had the focus when it was written.
    api.focusAt(first.id, at, 'source');
    return { id: first.id, at, content: text };
  }
  const at = head.length + typed.length;
  api.updateContent(first.id, head + typed, { offset: at, face: 'source' });
  api.updateContent(last.id, tail);
  for (const id of between.reverse()) {
    if (isDescendant(api.blocks, id, last.id)) api.updateContent(id, '');
    else if (getBlock(api.blocks, id)) api.remove(id);
  }
  api.focusAt(first.id, at, 'source');
  return { id: first.id, at, content: head + typed };
}
