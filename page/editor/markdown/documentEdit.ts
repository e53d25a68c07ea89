// What a save or a report after an edit sends, read from the block lists
// rather than from two whole texts. An edit makes new objects only for the
// blocks on the way to the change and shares every other block, so the blocks
// both lists share at the start and at the end are written as they were and
// only the blocks between them are compared. The whole document's text is
// built only where the other side holds no text of it.
import { textEdit, type TextEdit } from '../../host/textEdit';
import type { Block } from '../model/block';
import { blockMarkdown, documentMarkdown } from './markdownWriter';

/** A document as its text, or as a block list whose text is documentMarkdown's. */
export type DocumentContent = string | readonly Block[];

export function contentText(content: DocumentContent): string {
  return typeof content === 'string' ? content : documentMarkdown(content);
}

/** The range [from, to) of documentMarkdown(before) that documentMarkdown(after) replaces. */
export function documentEdit(before: readonly Block[], after: readonly Block[]): TextEdit {
  // Every block after the first is written with the blank line before it.
  const piece = (list: readonly Block[], i: number) => (i === 0 ? '' : '\n\n') + blockMarkdown(list[i]);
  const shortest = Math.min(before.length, after.length);
  let head = 0;
  while (head < shortest && before[head] === after[head]) head++;
  // A shared block at the end is the same text in both lists only where it is first in neither.
  let tail = 0;
  while (tail < shortest - Math.max(head, 1) && before[before.length - 1 - tail] === after[after.length - 1 - tail]) tail++;
  let from = 0;
  for (let i = 0; i < head; i++) from += blockMarkdown(before[i]).length + (i === 0 ? 0 : 2);
  let was = '';
  for (let i = head; i < before.length - tail; i++) was += piece(before, i);
  let now = '';
  for (let i = head; i < after.length - tail; i++) now += piece(after, i);
  const inner = textEdit(was, now);
  return { from: from + inner.from, to: from + inner.to, text: inner.text };
}

/** The edit that turns the held document into `now`: from the block lists where both are lists. */
export function editBetween(held: DocumentContent, now: DocumentContent): TextEdit {
  if (typeof held !== 'string' && typeof now !== 'string') return documentEdit(held, now);
  return textEdit(contentText(held), contentText(now));
}

export const isNoEdit = (edit: TextEdit): boolean => edit.from === edit.to && edit.text === '';
