// Paste into the editor. Image files go to the image insertion; every other
// paste is taken from the webview and inserted by the editor as markdown, so
// pasted HTML never lands in a block as markup or as line breaks of innerText.
import { insideTable, targetIsField } from './keys/dispatcher';
import { insertImages } from '../images/insertImages';
import { imageFilesOf } from '../images/pasteImages';
import { escapeInlineMarkup } from './htmlPaste';
import { clipboardText, oneLine, pasteText } from './pasteText';
import type { EditorRuntime } from '../model/runtime';
import { pasteOverAcross } from './typeOverAcross';

function selectedCell(): HTMLElement | null {
  const node = window.getSelection()?.anchorNode ?? null;
  const el = node && (node.nodeType === Node.ELEMENT_NODE ? (node as Element) : node.parentElement);
  return el?.closest<HTMLElement>('.block--table th, .block--table td') ?? null;
}

export async function handlePaste(rt: EditorRuntime, e: ClipboardEvent): Promise<void> {
  if (targetIsField(e)) return;
  const data = e.clipboardData;
  const files = imageFilesOf(data?.items);
  if (files.length > 0) {
    e.preventDefault();
    e.stopPropagation();
    await insertImages(rt, files, null);
    return;
  }
  e.preventDefault();
  const text = clipboardText(data);
  if (text === '') return;
  // Text taken from HTML was text where it came from: it must not become markup here.
  const fromHtml = !!data && data.getData('text/plain') === '';
  if (pasteOverAcross(rt, text, fromHtml)) return;
  // A cell is one line of the file: its lines are joined with spaces, as a typed
  // line break is, and the cell stores them through its own input. A paste with
  // the focus away from the cell (on a row button after Shift+Tab) goes nowhere.
  const cell = selectedCell();
  if (cell || insideTable(e)) {
    if (cell && cell === document.activeElement)
      document.execCommand('insertText', false, oneLine(fromHtml ? escapeInlineMarkup(text) : text));
    return;
  }
  pasteText(rt.api(), text, fromHtml);
}
