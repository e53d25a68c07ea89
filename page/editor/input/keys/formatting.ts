// Ctrl/Cmd+B and +I: bold or italic toggled over the selected shown text of a
// block (faceEdit). In a table cell, which shows its source while focused, the
// selection is wrapped in "**" or "*", white space at its ends kept outside the
// markers, through the "insertText" editing command so it is stored like typing.
import type { EditorRuntime } from '../../model/runtime';
import { toggleOnFace } from '../faceEdit';
import { isMod, type KeyCommand } from './dispatcher';

/** Leading white space, core and trailing white space of `text`. */
export function splitEdges(text: string): [string, string, string] {
  const lead = /^\s*/.exec(text)![0];
  if (lead.length === text.length) return [text, '', ''];
  const trail = /\s*$/.exec(text)![0];
  return [lead, text.slice(lead.length, text.length - trail.length), trail];
}

function wrap(rt: EditorRuntime, e: KeyboardEvent, marker: string): boolean {
  e.preventDefault();
  e.stopPropagation();
  const sel = window.getSelection();
  if (!sel || sel.rangeCount === 0 || sel.isCollapsed) return true;
  const anchor = sel.anchorNode;
  const anchorEl = anchor && (anchor.nodeType === Node.ELEMENT_NODE ? (anchor as Element) : anchor.parentElement);
  const inner = rt.inner();
  if (!anchorEl || !inner || !inner.contains(anchorEl)) return true;
  // Code shows its text as written: markers would only be more code.
  if (anchorEl.closest('pre')) return true;
  if (!anchorEl.closest('.block--table')) {
    toggleOnFace(rt, marker === '**' ? 'strong' : 'em');
    return true;
  }
  const [lead, core, trail] = splitEdges(sel.toString());
  if (core === '') return true;
  // The cell shows its markdown while it has the focus, so the wrap stays as typed.
  document.execCommand('insertText', false, lead + marker + core + marker + trail);
  return true;
}

export const boldKey: KeyCommand = (rt, e) => isMod(e, 'KeyB') && wrap(rt, e, '**');
export const italicKey: KeyCommand = (rt, e) => isMod(e, 'KeyI') && wrap(rt, e, '*');
