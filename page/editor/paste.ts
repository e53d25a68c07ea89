// Paste into the editor. Text and HTML are left to the webview, which inserts
// them into the block; that block is switched to its source first, so the
// pasted text lands among the block's markup, not in its rendered face.
import { beginEdit } from './keys/firstEdit';
import { insideTable } from './keys/dispatcher';
import type { EditorRuntime } from './runtime';

export function handlePaste(_rt: EditorRuntime, e: ClipboardEvent): void {
  if (insideTable(e)) return;
  beginEdit();
}
