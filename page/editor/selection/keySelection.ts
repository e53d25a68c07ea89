// Keys that carry a selection past its block: Shift+ArrowDown on a block's
// last line and Shift+ArrowUp on its first extend it into the next or the
// previous block, and go on a block a press; a second Ctrl+A, with a block's
// whole text selected, selects the document. Past its block the selection is
// the one a drag draws; back in the block it started in it is the engine's own.
// A key that moves the caret, an undo or a redo ends a selection drawn across blocks.
import type { Block } from '../model/block';
import { crossSelection } from '../input/crossSelection';
import type { KeyCommand } from '../input/keys/dispatcher';
import { drawAcrossByKeys } from './acrossBlocks';
import { blockElement, blockShownText, domPoint, ownPart, pointAt, shownOrder, type TextPoint } from './textPoints';
import { withScratchRange } from './scratchRange';

interface Ends {
  anchor: TextPoint;
  focus: TextPoint;
}

const MOVES = new Set(['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Home', 'End', 'PageUp', 'PageDown']);

const same = (a: TextPoint, b: TextPoint) => a.blockId === b.blockId && a.offset === b.offset;

// The engine's selection inside one block, as text points.
function selectionInBlock(): Ends | null {
  const sel = document.getSelection();
  if (!sel || sel.rangeCount === 0 || !sel.anchorNode || !sel.focusNode) return null;
  const anchor = pointAt(sel.anchorNode, sel.anchorOffset);
  const focus = pointAt(sel.focusNode, sel.focusOffset);
  return anchor && focus && anchor.blockId === focus.blockId ? { anchor, focus } : null;
}

// Whether the engine's selection ends on the first (up) or last line of its block's text.
function onEdgeLine(focus: TextPoint, down: boolean): boolean {
  const sel = document.getSelection();
  const block = blockElement(focus.blockId);
  if (!sel?.focusNode || !block) return true;
  const focusNode = sel.focusNode;
  const line = withScratchRange((caret) => {
    caret.setStart(focusNode, sel.focusOffset);
    return caret.getClientRects()[0] ?? caret.getBoundingClientRect();
  });
  const box = ownPart(block).getBoundingClientRect();
  if (line.height === 0) return true;
  return down ? line.bottom + line.height / 2 > box.bottom : line.top - line.height / 2 < box.top;
}

// Puts the engine's selection back inside the block it started in.
function selectInBlock(ends: Ends): boolean {
  const a = domPoint(ends.anchor);
  const f = domPoint(ends.focus);
  if (!a || !f) return false;
  const editable = (a.node instanceof Element ? a.node : a.node.parentElement)?.closest<HTMLElement>('[contenteditable="true"]');
  editable?.focus({ preventScroll: true });
  document.getSelection()?.setBaseAndExtent(a.node, a.offset, f.node, f.offset);
  return true;
}

// The selection the keys drew, while it is the one shown.
let drawn: Ends | null = null;

function keySelection(e: KeyboardEvent, blocks: Block[]): boolean {
  const shownAcross = (): Ends | null => {
    const cross = crossSelection();
    if (!cross) return null;
    const ours =
      drawn &&
      ((same(cross.first, drawn.anchor) && same(cross.last, drawn.focus)) ||
        (same(cross.first, drawn.focus) && same(cross.last, drawn.anchor)));
    // One a drag drew is extended from its end.
    return ours ? drawn : { anchor: cross.first, focus: cross.last };
  };
  const extend = (ends: Ends): boolean => {
    drawn = drawAcrossByKeys(ends.anchor, ends.focus, blocks) ? ends : null;
    return drawn !== null;
  };

  const arrow = (down: boolean, blocks: Block[]): boolean => {
    const across = shownAcross();
    const ends = across ?? selectionInBlock();
    if (!ends || (!across && !onEdgeLine(ends.focus, down))) return false;
    const order = shownOrder(blocks);
    const at = order.index.get(ends.focus.blockId);
    const start = order.index.get(ends.anchor.blockId);
    if (at === undefined || start === undefined) return false;
    const next = at + (down ? 1 : -1);
    // At the document's edge the selection stays.
    if (next < 0 || next >= order.list.length) return across !== null;
    const target = order.list[next];
    const end = blockShownText(target).length;
    // A block past the anchor is taken whole up to where the anchor is.
    const offset = next > start ? end : next < start ? 0 : down ? 0 : end;
    const focus = { blockId: target.id, offset };
    if (next === start) {
      drawAcrossByKeys(ends.anchor, focus, blocks);
      drawn = null;
      return selectInBlock({ anchor: ends.anchor, focus });
    }
    return extend({ anchor: ends.anchor, focus });
  };

  const all = (blocks: Block[]): boolean => {
    const { list, index } = shownOrder(blocks);
    const inBlock = selectionInBlock();
    const block = inBlock && list[index.get(inBlock.anchor.blockId) ?? -1];
    const whole =
      !!inBlock &&
      !!block &&
      Math.min(inBlock.anchor.offset, inBlock.focus.offset) === 0 &&
      Math.max(inBlock.anchor.offset, inBlock.focus.offset) === blockShownText(block).length;
    if ((!whole && !shownAcross()) || list.length < 2) return false;
    const last = list[list.length - 1];
    return extend({
      anchor: { blockId: list[0].id, offset: 0 },
      focus: { blockId: last.id, offset: blockShownText(last).length },
    });
  };

  // An arrow key ends the selection at its start or its end, as in one block;
  // the other keys that move the caret or its selection (Shift+ArrowLeft, Home,
  // an undo) end it and go on to the engine or the history.
  const collapse = (e: KeyboardEvent): boolean => {
    const across = crossSelection();
    if (!across) return false;
    const at = e.key === 'ArrowLeft' || e.key === 'ArrowUp' ? across.first : across.last;
    drawAcrossByKeys(at, at, blocks);
    drawn = null;
    const arrow = !e.shiftKey && !e.ctrlKey && e.key.startsWith('Arrow');
    return arrow && selectInBlock({ anchor: at, focus: at });
  };

  if (e.altKey || e.metaKey) return false;
  const target = e.target as Element | null;
  if (target?.closest?.('.block--table, textarea, input')) return false;
  if (e.shiftKey && !e.ctrlKey && (e.key === 'ArrowDown' || e.key === 'ArrowUp')) return arrow(e.key === 'ArrowDown', blocks);
  if (MOVES.has(e.key) || (e.ctrlKey && (e.code === 'KeyZ' || e.code === 'KeyY'))) return collapse(e);
  if (e.ctrlKey && !e.shiftKey && e.code === 'KeyA') return all(blocks);
  return false;
}

/** Takes a key that extends the selection across blocks. */
export const crossSelectionKey: KeyCommand = (rt, e) => {
  if (!keySelection(e, rt.api().blocks)) return false;
  e.preventDefault();
  e.stopPropagation();
  return true;
};
