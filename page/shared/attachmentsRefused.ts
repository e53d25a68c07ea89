// Why pasted or dropped images were not stored beside the document: its
// "attachments" links elsewhere (a cloned folder may hold such a link) or is
// not a folder. The editor tells the user which.
export type AttachmentsRefusal = 'link' | 'notFolder';

export class AttachmentsRefused extends Error {
  constructor(readonly refusal: AttachmentsRefusal) {
    super(`the attachments folder is refused: ${refusal}`);
    this.name = 'AttachmentsRefused';
  }
}
