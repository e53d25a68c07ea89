// What a save or a report after an edit sends, read from the documents'
// plans rather than from two whole texts. An edit makes new objects only for
// the blocks on the way to the change and shares every other block, so the
// parts both texts share at the start and at the end are passed by length and
// only the parts between them are compared. The whole document's text is
// built only where the other side holds no text of it.
import { textEdit, type TextEdit } from '../../host/textEdit';
import { documentText, planEdit, planOf, type BlockDocument } from './documentWriter';

/** A document as its text, or as a block list with its reading. */
export type DocumentContent = string | BlockDocument;

export function contentText(content: DocumentContent): string {
  return typeof content === 'string' ? content : documentText(content);
}

/** The range [from, to) of documentText(before) that documentText(after) replaces. */
export function documentEdit(before: BlockDocument, after: BlockDocument): TextEdit {
  if (before.source !== after.source) return textEdit(documentText(before), documentText(after));
  const { from, was, now } = planEdit(planOf(before), planOf(after));
  const inner = textEdit(was, now);
  return { from: from + inner.from, to: from + inner.to, text: inner.text };
}

/** The edit that turns the held document into `now`: from the plans where both are block documents. */
export function editBetween(held: DocumentContent, now: DocumentContent): TextEdit {
  if (typeof held !== 'string' && typeof now !== 'string') return documentEdit(held, now);
  return textEdit(contentText(held), contentText(now));
}

export const isNoEdit = (edit: TextEdit): boolean => edit.from === edit.to && edit.text === '';

/** Whether two contents are the same document: the same text, or the same list from the same reading. */
export function sameContent(a: DocumentContent, b: DocumentContent): boolean {
  if (typeof a === 'string' || typeof b === 'string') return a === b;
  return a.blocks === b.blocks && a.source === b.source;
}
