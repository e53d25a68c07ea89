// Typing over a selection across blocks replaces it, as in any editor: a
// character, Enter, Backspace, Delete and a paste first remove the selection
// (removeAcross), then make their edit at the place it leaves. One undo step.
import { LIST_TYPES } from '../model/block';
import { getBlock } from '../model/blockTree';
import { oneStep } from '../model/oneStep';
import type { EditorRuntime } from '../model/runtime';
import { setCrossSelection } from './crossSelection';
import type { KeyCommand } from './keys/dispatcher';
import { targetIsField } from './keys/dispatcher';
import { pasteInto } from './pasteText';
import { removeAcross, type CaretAt } from './removeAcross';
import { selectionMarkdown, type BlocksSelection } from './selectionMarkdown';

const graphemes = new Intl.Segmenter(undefined, { granularity: 'grapheme' });

function blocksSelection(rt: EditorRuntime): BlocksSelection | null {
  const api = rt.api();
  const sel = selectionMarkdown(api.blocks, api.source);
  return sel?.kind === 'blocks' ? sel : null;
}

// Removes the selection and makes `then` at the caret it leaves, as one step; false when it cannot be removed.
function replaceAcross(rt: EditorRuntime, sel: BlocksSelection, typed: string, then?: (at: CaretAt) => void): boolean {
  let done = false;
  oneStep(rt.api(), () => {
    const at = removeAcross(rt, sel, typed);
    if (!at) return;
    done = true;
    then?.(at);
  });
  if (done) setCrossSelection(null);
  return done;
}

// A key that writes one character as seen (not a shortcut, not a named key such as "Tab").
function typedCharacter(e: KeyboardEvent): string | null {
  if (e.ctrlKey || e.metaKey || e.isComposing) return null;
  // Named keys ("Tab", "F1", "Unidentified") are words; a character is one grapheme.
  return [...graphemes.segment(e.key)].length === 1 && !/^\p{Cc}$/u.test(e.key) ? e.key : null;
}

const deletes = (e: KeyboardEvent) => (e.key === 'Backspace' || e.key === 'Delete') && !e.metaKey && !e.isComposing;
const enters = (e: KeyboardEvent) => e.key === 'Enter' && !e.shiftKey && !e.ctrlKey && !e.metaKey && !e.altKey && !e.isComposing;

/** A character, Enter, Backspace or Delete over a selection across blocks replaces it. */
export const typeOverAcross: KeyCommand = (rt, e) => {
  if (targetIsField(e)) return false;
  const typed = typedCharacter(e);
  if (typed === null && !deletes(e) && !enters(e)) return false;
  const sel = blocksSelection(rt);
  if (!sel) return false;
  const api = rt.api();
  const split = (at: CaretAt) => {
    const block = getBlock(api.blocks, at.id);
    const created = api.splitBlock(at.id, at.at, block && LIST_TYPES.has(block.type) ? block.type : 'p');
    // Typing goes on where the caret was: before the moved text.
    api.focusAt(created, 0);
  };
  // A selection that cannot be replaced (from a divider, into a code block) takes
  // no typing, rather than the key typing somewhere it does not show.
  if (!replaceAcross(rt, sel, typed ?? '', enters(e) ? split : undefined) && sel.ids.length < 2) return false;
  e.preventDefault();
  e.stopPropagation();
  return true;
};

/** A paste over a selection across blocks replaces it; false when there is none. */
export function pasteOverAcross(rt: EditorRuntime, text: string, asText: boolean): boolean {
  const sel = blocksSelection(rt);
  if (!sel) return false;
  const api = rt.api();
  return replaceAcross(rt, sel, '', (at) => {
    const block = getBlock(api.blocks, at.id);
    if (block)
      pasteInto(
        api,
        { id: at.id, block: { ...block, content: at.content }, sourceShown: true, start: at.at, end: at.at },
        text,
        asText,
      );
  });
}
