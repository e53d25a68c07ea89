// Enter, Backspace in an empty element and the vertical arrows, taken by a block's own element.
import type { EditorRuntime } from '../../model/runtime';
import { caretColumn } from '../../surface/blockWriter';
import { enterToggleTitle, splitBlock, stateIn } from './blockCommands';

export function onEnter(rt: EditorRuntime, id: string): void {
  const api = rt.api();
  const block = rt.block(id);
  if (!block) return;
  const state = stateIn(api.state(), id);
  const dispatch = (operation: (s: typeof api) => void) => operation(api);
  if (block.type === 'toggle') enterToggleTitle(state, dispatch);
  else splitBlock(state, dispatch);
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
