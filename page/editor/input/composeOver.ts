// A composition (a dead key, an input method) started over a selection on a
// rendered face replaces what was seen, as typing does: the engine composes
// into the source it was switched to, and at the end the editor writes the
// same replacement typed text would have made.
import { sourceOffsetAt, surfaceOf } from '../surface/editingSurface';
import type { EditorRuntime } from '../model/runtime';
import { replaceSelection } from '../inline/selectionReplace';
import { faceOfSelection, firstSelectedAt } from './faceEdit';
import { storeText } from './syncBlockText';

export interface ComposingOver {
  el: HTMLElement;
  blockId: string;
  source: string;
  from: number;
  to: number;
  markedAt: number | null;
}

/** The selection a composition is starting over, on a rendered face; null otherwise. */
export function selectionToCompose(): ComposingOver | null {
  const face = faceOfSelection();
  const sel = window.getSelection();
  if (!face || !face.rendered || face.start === face.end || !sel || sel.rangeCount === 0) return null;
  const range = sel.getRangeAt(0);
  return {
    el: face.el,
    blockId: face.blockId,
    source: face.surface.source(),
    from: sourceOffsetAt(face.el, range.startContainer, range.startOffset),
    to: sourceOffsetAt(face.el, range.endContainer, range.endOffset),
    markedAt: firstSelectedAt(face),
  };
}

/** Stores the composed text in place of the selection it started over; false when it did not. */
export function composedOver(rt: EditorRuntime, over: ComposingOver, data: string): boolean {
  const surface = surfaceOf(over.el);
  if (!over.el.isConnected || !surface || data === '' || surface.source() !== over.source) return false;
  const { content, caret } = replaceSelection(over.source, over.from, over.to, data, over.markedAt ?? undefined);
  storeText(rt, over.blockId, content, { offset: caret, face: 'source' });
  return true;
}
