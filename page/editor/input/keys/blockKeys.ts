// Tab, the vertical arrows in list items, Backspace at the start of a block and
// Enter: the structural keys the editor takes after a block's own handler. Each
// runs a command over the store's state (blockCommands.ts); the first operation
// it dispatches takes the key from the engine.
import type { EditorRuntime } from '../../model/runtime';
import { blockTextElement } from '../../surface/caret';
import { caretColumn } from '../../surface/blockWriter';
import { syncBlockText } from '../syncBlockText';
import { targetIsField, type KeyCommand } from './dispatcher';
import { backspaceAtStart, enterBlock, indentBlock, listArrow, outdentBlock, type Command } from './blockCommands';

function take(e: KeyboardEvent): void {
  e.preventDefault();
  e.stopPropagation();
}

/** Runs `command` over the store's state; an operation it dispatches takes the key. */
export function runCommand(rt: EditorRuntime, command: Command, e?: KeyboardEvent): boolean {
  const api = rt.api();
  return command(api.state(), (operation) => {
    if (e) take(e);
    operation(api);
  });
}

// WebKitGTK reports Shift+Tab as the key "Unidentified" (GTK's left tab) with the code "Tab".
const isTab = (e: KeyboardEvent) => e.key === 'Tab' || e.code === 'Tab';

export const tabKey: KeyCommand = (rt, e) => {
  if (!isTab(e) || targetIsField(e)) return false;
  return runCommand(rt, e.shiftKey ? outdentBlock : indentBlock, e);
};

export const listArrowKey: KeyCommand = (rt, e) => {
  if ((e.key !== 'ArrowUp' && e.key !== 'ArrowDown') || e.shiftKey) return false;
  if (targetIsField(e) || e.defaultPrevented) return false;
  // The column is the page's: only the screen knows where the caret stands on it.
  const taken = runCommand(rt, listArrow(e.key === 'ArrowUp' ? -1 : 1, caretColumn()));
  if (taken) e.preventDefault();
  return taken;
};

export const backspaceKey: KeyCommand = (rt, e) => {
  if (e.key !== 'Backspace' || e.shiftKey || targetIsField(e) || e.defaultPrevented) return false;
  return runCommand(rt, backspaceAtStart, e);
};

export const enterKey: KeyCommand = (rt, e) => {
  if (e.key !== 'Enter' || e.shiftKey || targetIsField(e) || e.defaultPrevented) return false;
  // What the element shows and the store has not yet taken (an input method's text) is stored first.
  const id = rt.api().selection?.anchor.blockId;
  const el = id ? blockTextElement(id) : null;
  if (el && rt.block(id!)?.type !== 'toggle') syncBlockText(rt, el);
  if (runCommand(rt, enterBlock, e)) return true;
  // Without a block the engine's Enter would break the editor's elements.
  e.preventDefault();
  return true;
};
