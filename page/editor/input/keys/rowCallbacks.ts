// Enter, Backspace in an empty element and the vertical arrows, taken by a block's own element.
import { caretOffsetIn, splitAtCaret } from '../../surface/caret';
import type { EditorRuntime } from '../../model/runtime';
import { LIST_TYPES } from '../../model/block';
import { splitInline } from '../../inline/splitInline';
import { caretColumn } from '../../surface/blockWriter';
import { leaveToggle } from './leaveToggle';

function toggleTitle(id: string): HTMLElement | null {
  return document.querySelector<HTMLElement>(`[data-block-id="${CSS.escape(id)}"] .block__toggle-title`);
}

export function onEnter(rt: EditorRuntime, id: string): void {
  const api = rt.api();
  const block = rt.block(id);
  if (!block) return;
  if (block.type !== 'toggle') {
    if (leaveToggle(rt, id, true)) return;
    splitAtCaret(api, id, LIST_TYPES.has(block.type) ? block.type : 'p');
    return;
  }
  const title = toggleTitle(id);
  const stored = block.content;
  // Offsets are source offsets, whether the title shows rendered or raw.
  const offset = title ? caretOffsetIn(title) : stored.length;
  const atEnd = offset >= stored.length;
  const split = atEnd ? stored.length : offset <= 0 ? 0 : offset;
  const { head, tail } = splitInline(stored, split);
  if (!block.collapsed) api.enterToggleChild(id, head, tail);
  else if (atEnd) {
    // The title typed into shows its text rendered again, as the focus leaves it.
    api.updateContent(id, stored, { offset: stored.length });
    api.insertAfter(id, 'p');
  } else api.enterToggleSibling(id, head, tail);
}

export function onBackspaceEmpty(rt: EditorRuntime, id: string): void {
  rt.api().remove(id);
}

export function onArrow(rt: EditorRuntime, id: string, dir: -1 | 1): void {
  const api = rt.api();
  const block = rt.block(id);
  if (dir === 1 && block?.type === 'toggle' && !block.collapsed && !(block.children && block.children.length > 0)) {
    api.insertAsLastChild(id, 'p');
  } else api.focusNeighbor(id, dir, caretColumn());
}
