// The editable element of one block: registers it as an editing surface and
// asks the block writer to write its face (never while the user types into it),
// to place the caret when the store asks for it, and to show the rendered face
// again when the focus leaves.
import { useCallback, useLayoutEffect, useRef, type FocusEvent } from 'react';
import type { Block } from '../model/block';
import type { CaretAsk } from '../model/documentStore';
import { useEditorContext } from './EditorContext';
import { isImageOnly } from '../inline/inlineText';
import { registerSurface, surfaceOf } from './editingSurface';
import { mayRenderNow, renderLater } from './renderQueue';
import {
  hasBeenWritten,
  isLeaving,
  placeAskedCaret,
  showBlockAfterBlur,
  shownText,
  writeBlockFace,
  writePendingText,
} from './blockWriter';

export { shownText };

function isFocusedElement(el: Element): boolean {
  return el.ownerDocument.activeElement === el;
}

function selectionInside(el: Element): boolean {
  const sel = window.getSelection();
  return !!sel && sel.rangeCount > 0 && !!sel.anchorNode && el.contains(sel.anchorNode);
}

// A request for another block's caret, whose row is built, is written later in
// this same commit: a caret placed here first is moved on at once, and placing
// it would only lay out the page for nothing (a paste that ends in a new block).
function movesOn(el: HTMLElement, id: string, next: CaretAsk | null): boolean {
  if (!next || next.blockId === id) return false;
  const rows = el.closest('.editor__inner');
  return !!rows?.querySelector(`[data-block-id="${CSS.escape(next.blockId)}"]`);
}

export interface SurfaceHandlers {
  ref: (el: HTMLElement | null) => void;
  onFocus: () => void;
  onBlur: (e: FocusEvent<HTMLElement>) => void;
  element: () => HTMLElement | null;
}

/** `caretAsk`: the store's request to put the caret in this block, written once. */
export function useEditableSurface(block: Block, caretAsk: CaretAsk | null): SurfaceHandlers {
  const { resolveImageSrc, rewriteCaret, takeCaretAsk, pendingCaretAsk } = useEditorContext();
  const elRef = useRef<HTMLElement | null>(null);
  const blockRef = useRef(block);
  blockRef.current = block;
  const resolveRef = useRef(resolveImageSrc);
  resolveRef.current = resolveImageSrc;

  const ref = useCallback((el: HTMLElement | null) => {
    elRef.current = el;
    if (!el) return;
    registerSurface(el, {
      state: 'rendered',
      source: () => blockRef.current.content,
      hiddenPrefix: () => blockRef.current.content.length - shownText(blockRef.current).length,
      get literal() {
        return blockRef.current.type === 'code';
      },
      locked: () => isImageOnly(blockRef.current.content),
    });
  }, []);

  const rewritten = rewriteCaret(block) === undefined ? null : block;
  useLayoutEffect(() => {
    const el = elRef.current;
    if (!el || !el.isConnected) return;
    const focused = isFocusedElement(el);
    const asked = rewriteCaret(block);
    // The element's own typing is never written back into it.
    if (focused && asked === undefined) return;
    const surface = surfaceOf(el);
    // A block not yet shown on a long document's mount: its text now, its markup soon.
    if (surface && surface.state === 'rendered' && !hasBeenWritten(el) && block.type !== 'code' && !mayRenderNow()) {
      writePendingText(el, block);
      renderLater(() => {
        if (elRef.current !== el || !el.isConnected || surface.state !== 'pending' || isFocusedElement(el)) return;
        writeBlockFace(el, blockRef.current, resolveRef.current);
      });
      return;
    }
    // An edit made as seen leaves a focused block showing its source.
    writeBlockFace(el, block, resolveImageSrc, focused && !!asked && 'face' in asked && asked.face === 'source');
    // Without a place of its own the caret stays where it is, or goes where the store asks it.
    if (focused && asked && !movesOn(el, block.id, pendingCaretAsk())) placeAskedCaret(el, block.content, asked);
    // Only what the surface shows, or a change the element did not type (an undo of its check mark).
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [block.content, block.type, resolveImageSrc, rewritten, rewriteCaret]);

  useLayoutEffect(() => {
    const el = elRef.current;
    if (!caretAsk || !el || !el.isConnected || !takeCaretAsk(caretAsk)) return;
    const place = caretAsk.place;
    // A caret brought back by an undo shows the block as it was edited: its source.
    if (place && 'face' in place && place.face === 'source') writeBlockFace(el, blockRef.current, resolveRef.current, true);
    // The block as it is when the request arrives; its later edits must not move the caret again.
    placeAskedCaret(el, blockRef.current.content, place);
  }, [caretAsk, takeCaretAsk]);

  const onFocus = useCallback(() => {
    const el = elRef.current;
    // Tabbing in puts the caret at the end; a click (or the window coming back)
    // already has the selection inside.
    if (el && !isLeaving(el) && !selectionInside(el)) placeAskedCaret(el, blockRef.current.content, null);
  }, []);

  const onBlur = useCallback((e: FocusEvent<HTMLElement>) => {
    const el = elRef.current;
    if (!el || !el.isConnected || isLeaving(el)) return;
    showBlockAfterBlur(el, blockRef.current, resolveRef.current, e.relatedTarget);
  }, []);

  const element = useCallback(() => elRef.current, []);
  return { ref, onFocus, onBlur, element };
}

/** The element's visible text, without the line break a browser leaves in an emptied element. */
export function visibleText(el: HTMLElement): string {
  const text = el.innerText;
  return el.lastChild?.nodeName === 'BR' && text.endsWith('\n') ? text.slice(0, -1) : text;
}
