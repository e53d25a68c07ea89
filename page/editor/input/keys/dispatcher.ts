// Key handling as layers of small commands. Each command answers whether it
// took the key; the first that does ends the walk. The "before view" layers run
// in the capture phase, before a block element's own key handler; the editor
// layers run after it, on the bubbling key event of ".editor__inner".
import type { EditorRuntime } from '../../model/runtime';

export type KeyCommand = (rt: EditorRuntime, e: KeyboardEvent) => boolean;

export interface KeyLayer {
  name: string;
  commands: KeyCommand[];
}

export function runLayers(layers: readonly KeyLayer[], rt: EditorRuntime, e: KeyboardEvent): boolean {
  for (const layer of layers) {
    for (const command of layer.commands) if (command(rt, e)) return true;
  }
  return false;
}

/** True for Ctrl or Cmd with the physical key `code` (layout independent), without Shift and Alt. */
export function isMod(e: KeyboardEvent, code: string): boolean {
  return (e.ctrlKey || e.metaKey) && !e.shiftKey && !e.altKey && e.code === code;
}

export function targetIsField(e: Event): boolean {
  const t = e.target as Element | null;
  return !!t && (t.nodeName === 'TEXTAREA' || t.nodeName === 'INPUT');
}

export function insideTable(e: Event): boolean {
  const t = e.target as Element | null;
  return !!t && typeof t.closest === 'function' && !!t.closest('.block--table');
}
