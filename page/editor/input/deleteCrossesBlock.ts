// Deletions the browser would make across the edge of a block: blocks are
// joined only by Backspace at a block's start, never by a native deletion.
import { withScratchRange } from '../selection/scratchRange';

const BACKWARD = new Set(['deleteContentBackward', 'deleteHardLineBackward', 'deleteSoftLineBackward', 'deleteWordBackward']);
const FORWARD = new Set(['deleteContentForward', 'deleteHardLineForward', 'deleteSoftLineForward', 'deleteWordForward']);

export const DELETE_TYPES: ReadonlySet<string> = new Set([...BACKWARD, ...FORWARD, 'deleteByCut', 'deleteByDrag']);

function blockOf(node: Node): Element | null {
  const el = node.nodeType === Node.ELEMENT_NODE ? (node as Element) : node.parentElement;
  return el?.closest('.block') ?? null;
}

function isEmptyText(build: (r: Range) => void): boolean | null {
  try {
    return withScratchRange((r) => {
      build(r);
      return r.toString() === '';
    });
  } catch {
    return null;
  }
}

export function deleteCrossesBlock(inputType: string): boolean {
  const sel = window.getSelection();
  if (!sel || sel.rangeCount === 0) return false;
  const range = sel.getRangeAt(0);
  const start = blockOf(range.startContainer);
  const end = blockOf(range.endContainer);
  if (!range.collapsed) return start !== end || start === null;
  if (!start) return true;
  if (BACKWARD.has(inputType)) {
    return (
      isEmptyText((r) => {
        r.setStart(start, 0);
        r.setEnd(range.startContainer, range.startOffset);
      }) ?? false
    );
  }
  if (FORWARD.has(inputType)) {
    return (
      isEmptyText((r) => {
        r.setStart(range.startContainer, range.startOffset);
        r.setEndAfter(start);
      }) ?? false
    );
  }
  return false;
}
