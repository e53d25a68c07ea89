// The marks of a drag: the drop line between rows, placed before the page is
// painted, and the highlight of an empty toggle's hint for an "into-end" target.
import { useEffect, useLayoutEffect } from 'react';
import type { Block } from '../model/block';
import type { DropTarget } from '../model/editorState';

export function placeDropLine(line: HTMLElement, target: DropTarget | null): void {
  const parent = line.parentElement;
  if (!parent || !target || target.position === 'into-end') {
    line.style.display = 'none';
    return;
  }
  const rows = Array.from(parent.querySelectorAll('[data-block-id]'))
    .map((el) => ({ id: el.getAttribute('data-block-id'), rect: el.getBoundingClientRect() }))
    .sort((a, b) => a.rect.top - b.rect.top);
  const i = rows.findIndex((r) => r.id === target.blockId);
  if (i < 0) {
    line.style.display = 'none';
    return;
  }
  const upper = target.position === 'after' ? rows[i] : rows[i - 1];
  const lower = target.position === 'after' ? rows[i + 1] : rows[i];
  let y: number;
  if (upper && lower) y = (upper.rect.bottom + lower.rect.top) / 2;
  else if (upper) y = upper.rect.bottom + 5;
  else y = lower.rect.top - 5;
  line.style.top = `${y - parent.getBoundingClientRect().top + parent.scrollTop}px`;
  line.style.display = 'block';
}

export function highlightEmptyToggle(root: ParentNode, target: DropTarget | null): void {
  const id = target?.position === 'into-end' ? target.blockId : null;
  for (const hint of root.querySelectorAll('[data-toggle-empty]')) {
    hint.classList.toggle('block__toggle-empty--drop', id !== null && hint.getAttribute('data-toggle-empty') === id);
  }
}

export function useDropMarks(
  line: () => HTMLElement | null,
  draggingBlockId: string | null,
  blockDropTarget: DropTarget | null,
  imageDropTarget: DropTarget | null,
  blocks: Block[],
): void {
  const shown = draggingBlockId ? blockDropTarget : imageDropTarget;
  useEffect(() => {
    highlightEmptyToggle(document, blockDropTarget ?? imageDropTarget);
  }, [blockDropTarget, imageDropTarget]);
  useLayoutEffect(() => {
    const el = line();
    if (el) placeDropLine(el, shown);
  }, [line, shown, draggingBlockId, blocks]);
}
