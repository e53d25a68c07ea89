// Paste into the editor. Image files go to the image insertion; every other
// paste is taken from the webview and inserted as plain text by the editor, so
// pasted HTML never lands in a block as markup or as line breaks of innerText.
import { insideTable, targetIsField } from './keys/dispatcher';
import { imageFilesOf, imageInsertSlot } from './pasteImages';
import { escapeInlineMarkup } from './htmlPaste';
import { clipboardText, oneLine, pasteText } from './pasteText';
import type { EditorRuntime } from './runtime';

export async function handlePaste(rt: EditorRuntime, e: ClipboardEvent): Promise<void> {
  if (targetIsField(e)) return;
  const data = e.clipboardData;
  const files = imageFilesOf(data?.items);
  if (files.length > 0) {
    e.preventDefault();
    e.stopPropagation();
    await imageInsertSlot.insertImages?.(rt, files, null);
    return;
  }
  e.preventDefault();
  const text = clipboardText(data);
  if (text === '') return;
  // Text taken from HTML was text where it came from: it must not become markup here.
  const fromHtml = !!data && data.getData('text/plain') === '';
  // A cell is one line of the file; it stores what it holds through its own input.
  if (insideTable(e)) {
    document.execCommand('insertText', false, oneLine(fromHtml ? escapeInlineMarkup(text) : text));
    return;
  }
  pasteText(rt.api(), text, fromHtml);
}
