// A selection across blocks is drawn by the page, not by the browser (each
// block is an editable of its own, which a browser selection does not leave):
// the code that draws it tells it here, and copy and cut take it from here.
// Its ends are block ids and offsets in the text each block shows, so a
// selection whose rows left the page still names what it holds.
import type { Block } from '../model/block';
import type { KeyCommand } from './keys/dispatcher';
import { exposeCrossSelection } from '../model/automationStore';

export interface ShownPoint {
  blockId: string;
  offset: number;
}

export interface CrossEnds {
  /** In document order. */
  first: ShownPoint;
  last: ShownPoint;
}

let current: CrossEnds | null = null;

export function setCrossSelection(ends: CrossEnds | null): void {
  current = ends;
}

/** The selection across blocks being shown, or null. */
export function crossSelection(): CrossEnds | null {
  return current;
}

exposeCrossSelection(crossSelection);

// The keys that carry a selection past its block (Shift+arrows, a second
// Ctrl+A) are answered where the selection across blocks is drawn.
type CrossKeys = (e: KeyboardEvent, blocks: Block[]) => boolean;
let keys: CrossKeys | null = null;

export function setCrossKeys(handler: CrossKeys | null): void {
  keys = handler;
}

/** Takes a key that extends the selection across blocks; false where none is drawn here. */
export const crossSelectionKey: KeyCommand = (rt, e) => {
  if (!keys || !keys(e, rt.api().blocks)) return false;
  e.preventDefault();
  e.stopPropagation();
  return true;
};
