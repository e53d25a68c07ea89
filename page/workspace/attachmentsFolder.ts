// The folder beside a document that its images go into. The host makes it and
// looks at it without following links, so a link there can neither be used
// nor be swapped in between a check here and the writes.
import { AttachmentsRefused, type AttachmentsRefusal } from '../shared/attachmentsRefused';
import { commands } from '../host/commands';

/** Makes `folder` + "/attachments" when missing; throws AttachmentsRefused for a link or a non-folder there. */
export async function prepareAttachmentsFolder(documentFolder: string): Promise<void> {
  const refusal: AttachmentsRefusal | null = await commands.prepareAttachmentsFolder(documentFolder);
  if (refusal !== null) throw new AttachmentsRefused(refusal);
}
