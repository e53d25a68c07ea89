// Tab, the vertical arrows in list items, Backspace at the start of a block and
// Enter: the structural keys the editor takes after a block's own handler.
import { LIST_TYPES, type BlockType } from '../../model/block';
import { caretOffsetIn, selectedBlock, splitAtCaret } from '../../surface/caret';
import { syncBlockText } from '../syncBlockText';
import type { EditorRuntime } from '../../model/runtime';
import { caretAtStart, collapsedAtStart } from './caretAtStart';
import { targetIsField, type KeyCommand } from './dispatcher';
import { caretColumn } from '../../surface/blockWriter';
import { leaveToggle } from './leaveToggle';

const NO_TAB: ReadonlySet<BlockType> = new Set(['code', 'divider', 'table']);

function take(e: KeyboardEvent): true {
  e.preventDefault();
  e.stopPropagation();
  return true;
}

function selected(rt: EditorRuntime) {
  const sel = selectedBlock();
  if (!sel) return null;
  const block = rt.block(sel.id);
  return block ? { ...sel, block } : null;
}

function textElementOf(el: HTMLElement): HTMLElement {
  return el.querySelector<HTMLElement>('.block__text') ?? el;
}

// WebKitGTK reports Shift+Tab as the key "Unidentified" (GTK's left tab) with the code "Tab".
const isTab = (e: KeyboardEvent) => e.key === 'Tab' || e.code === 'Tab';

export const tabKey: KeyCommand = (rt, e) => {
  if (!isTab(e) || targetIsField(e)) return false;
  const s = selected(rt);
  if (!s || NO_TAB.has(s.block.type)) return false;
  take(e);
  if (e.shiftKey && leaveToggle(rt, s.id, false, caretOffsetIn(textElementOf(s.el)))) return true;
  if (e.shiftKey) rt.api().outdent(s.id);
  else rt.api().indent(s.id);
  return true;
};

export const listArrowKey: KeyCommand = (rt, e) => {
  if ((e.key !== 'ArrowUp' && e.key !== 'ArrowDown') || e.shiftKey) return false;
  if (targetIsField(e) || e.defaultPrevented) return false;
  const s = selected(rt);
  if (!s || !LIST_TYPES.has(s.block.type)) return false;
  const dir = e.key === 'ArrowUp' ? -1 : 1;
  e.preventDefault();
  rt.api().focusNeighbor(s.id, dir, caretColumn());
  return true;
};

export const backspaceKey: KeyCommand = (rt, e) => {
  if (e.key !== 'Backspace' || e.shiftKey || targetIsField(e) || e.defaultPrevented) return false;
  const s = selected(rt);
  if (!s) return false;
  const api = rt.api();
  const { id, el, block } = s;
  if (block.type === 'toggle') {
    const title = el.querySelector<HTMLElement>('.block__toggle-title');
    if (!title || title.innerText.trim() === '') return true;
    if (collapsedAtStart(title)) {
      take(e);
      api.unwrapToggle(id);
    }
    return true;
  }
  const textEl = textElementOf(el);
  if (!LIST_TYPES.has(block.type)) {
    if ((block.indent ?? 0) >= 1 && collapsedAtStart(textEl)) {
      take(e);
      api.outdent(id);
      return true;
    }
    if (collapsedAtStart(el)) {
      if (api.mergeWithPrevious(id)) take(e);
    }
    return true;
  }
  if (textEl.innerText.trim() === '') {
    take(e);
    api.changeType(id, 'p');
    return true;
  }
  if (collapsedAtStart(textEl)) {
    take(e);
    api.changeType(id, 'p');
    api.focusAt(id, 0);
  }
  return true;
};

export const enterKey: KeyCommand = (rt, e) => {
  if (e.key !== 'Enter' || e.shiftKey || targetIsField(e) || e.defaultPrevented) return false;
  const s = selected(rt);
  if (!s) {
    e.preventDefault();
    return true;
  }
  if (s.block.type === 'toggle') return true;
  take(e);
  const api = rt.api();
  const { id, el, block } = s;
  syncBlockText(rt, el);
  if (leaveToggle(rt, id, true)) return true;
  if (LIST_TYPES.has(block.type)) splitAtCaret(api, id, block.type);
  else if (caretAtStart(el) && el.innerText !== '') api.insertBefore(id, 'p', true);
  else splitAtCaret(api, id, 'p');
  return true;
};
