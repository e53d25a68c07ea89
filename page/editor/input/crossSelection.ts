// A selection across blocks is drawn by the page, not by the browser (each
// block is an editable of its own, which a browser selection does not leave):
// the editor's selection code (../selection/acrossBlocks.ts) tells it here, and
// copy and cut take it from here.
// Its ends are block ids and offsets in the text each block shows, so a
// selection whose rows left the page still names what it holds.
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
