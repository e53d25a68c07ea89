// The editable element of one block: registers it as an editing surface,
// writes its content (never while the user types into it), takes the focus
// when the store asks, and restores the rendered face when the focus leaves.
import { useCallback, useLayoutEffect, useRef, useState, type FocusEvent } from 'react';
import type { Block } from '../block';
import { useEditorContext } from '../EditorContext';
import { isDefDesc, isImageOnly, stripDefMarker } from '../inlineText';
import { renderInline } from '../renderInline';
import { isLeaving, registerSurface, showAfterBlur, surfaceOf, writeFace } from '../editingSurface';
import { placeCaret, placeCaretAtEnd } from '../caret';
import { mayRenderNow, renderLater } from './renderQueue';
import { verticalCaret } from './verticalCaret';
import { caretRequest } from '../caretRequest';
import { onUndoWhileFocused } from './undoRefresh';

const written = new WeakMap<Element, string>();

/** What the rendered face shows of a block: a definition description without its marker. */
export function shownText(block: Block): string {
  return block.type === 'p' && isDefDesc(block.content) ? stripDefMarker(block.content) : block.content;
}

function isFocusedElement(el: Element): boolean {
  return el.ownerDocument.activeElement === el;
}

function selectionInside(el: Element): boolean {
  const sel = window.getSelection();
  return !!sel && sel.rangeCount > 0 && !!sel.anchorNode && el.contains(sel.anchorNode);
}

function caretAtPoint(el: HTMLElement, x: number, dir: -1 | 1): boolean {
  const box = el.getBoundingClientRect();
  const px = Math.min(Math.max(x, box.left + 1), box.right - 1);
  const py = dir === 1 ? box.top + 8 : box.bottom - 8;
  const doc = document as Document & {
    caretPositionFromPoint?: (x: number, y: number) => { offsetNode: Node; offset: number } | null;
  };
  let node: Node | null = null;
  let offset = 0;
  if (typeof doc.caretRangeFromPoint === 'function') {
    const r = doc.caretRangeFromPoint(px, py);
    if (r) [node, offset] = [r.startContainer, r.startOffset];
  } else if (typeof doc.caretPositionFromPoint === 'function') {
    const p = doc.caretPositionFromPoint(px, py);
    if (p) [node, offset] = [p.offsetNode, p.offset];
  }
  if (!node || !el.contains(node)) return false;
  const sel = window.getSelection();
  if (!sel) return false;
  sel.collapse(node, offset);
  return true;
}

/** Writes the stored content into `el` as the block shows it when nobody types into it. */
function showContent(el: HTMLElement, block: Block, resolve: (src: string) => string, focused: boolean): void {
  const surface = surfaceOf(el);
  if (block.type === 'code') {
    if (el.textContent !== block.content) el.textContent = block.content;
  } else {
    const html = renderInline(shownText(block), resolve);
    if (surface?.state !== 'rendered' || written.get(el) !== html) {
      // A new element, never written, holds no selection to keep.
      const fresh = surface?.state === 'rendered' && !written.has(el);
      writeFace(el, 'rendered', html, !fresh);
      written.set(el, html);
    }
  }
  if (focused) placeCaretAtEnd(el);
}

export interface SurfaceHandlers {
  ref: (el: HTMLElement | null) => void;
  onFocus: () => void;
  onBlur: (e: FocusEvent<HTMLElement>) => void;
  element: () => HTMLElement | null;
}

export function useEditableSurface(block: Block, isFocused: boolean, onFocusConsumed: () => void): SurfaceHandlers {
  const { resolveImageSrc } = useEditorContext();
  // Rises with each undo or redo that finds this element focused.
  const [syncToken, setSyncToken] = useState(0);
  const elRef = useRef<HTMLElement | null>(null);
  const blockRef = useRef(block);
  blockRef.current = block;
  const resolveRef = useRef(resolveImageSrc);
  resolveRef.current = resolveImageSrc;
  const lastToken = useRef(syncToken);

  const unregister = useRef<(() => void) | null>(null);
  const ref = useCallback((el: HTMLElement | null) => {
    elRef.current = el;
    unregister.current?.();
    unregister.current = null;
    if (!el) return;
    unregister.current = onUndoWhileFocused(el, () => setSyncToken((n) => n + 1));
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

  useLayoutEffect(() => {
    const el = elRef.current;
    if (!el || !el.isConnected) return;
    const tokenChanged = syncToken !== lastToken.current;
    lastToken.current = syncToken;
    const focused = isFocusedElement(el);
    if (focused && !tokenChanged) return;
    const surface = surfaceOf(el);
    // A block not yet shown on a long document's mount: its text now, its markup soon.
    if (surface && surface.state === 'rendered' && !written.has(el) && block.type !== 'code' && !mayRenderNow()) {
      el.textContent = block.content;
      surface.state = 'pending';
      renderLater(() => {
        if (elRef.current !== el || !el.isConnected || surface.state !== 'pending' || isFocusedElement(el)) return;
        showContent(el, blockRef.current, resolveRef.current, false);
      });
      return;
    }
    showContent(el, block, resolveImageSrc, focused);
    // Only what the surface shows: a change of, say, a check mark leaves the text alone.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [block.content, block.type, resolveImageSrc, syncToken]);

  useLayoutEffect(() => {
    if (!isFocused) return;
    const el = elRef.current;
    if (!el || !el.isConnected) return;
    el.focus();
    // The block as it is when the focus arrives; its later edits must not move the caret again.
    const { id, content } = blockRef.current;
    const asked = caretRequest.take(id);
    const remembered = asked === null ? verticalCaret.take() : null;
    if (asked !== null) placeCaret(el, Math.min(asked, content.length));
    else if (!remembered || !caretAtPoint(el, remembered.x, remembered.dir)) placeCaretAtEnd(el);
    onFocusConsumed();
  }, [isFocused, block.type, onFocusConsumed]);

  const onFocus = useCallback(() => {
    const el = elRef.current;
    // Tabbing in puts the caret at the end; a click (or the window coming back)
    // already has the selection inside.
    if (el && !isLeaving(el) && !selectionInside(el)) placeCaretAtEnd(el);
  }, []);

  const onBlur = useCallback((e: FocusEvent<HTMLElement>) => {
    const el = elRef.current;
    if (!el || !el.isConnected || isLeaving(el)) return;
    const block = blockRef.current;
    if (block.type === 'code') {
      if (el.textContent !== block.content) el.textContent = block.content;
      return;
    }
    const html = renderInline(shownText(block), resolveRef.current);
    showAfterBlur(el, html, e.relatedTarget);
    written.set(el, html);
  }, []);

  const element = useCallback(() => elRef.current, []);
  return { ref, onFocus, onBlur, element };
}

/** The element's visible text, without the line break a browser leaves in an emptied element. */
export function visibleText(el: HTMLElement): string {
  const text = el.innerText;
  return el.lastChild?.nodeName === 'BR' && text.endsWith('\n') ? text.slice(0, -1) : text;
}
