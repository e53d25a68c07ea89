// A pasted image is stored in the "attachments" folder beside its document,
// under the document's name and the time, never over a file already there.
import { loadFs } from '../host/plugins';
import { AttachmentsRefused } from '../shared/attachmentsRefused';
import { baseName, folderOf, joinPath } from '../shared/paths';
import { prepareAttachmentsFolder } from './attachmentsFolder';
import { createExclusive } from './createExclusive';
import { attachmentExtension, convertToPng } from './images';
import { attachmentBase, timeStamp } from './paths';

const IMAGE_CANDIDATES = 1001;

/** Stores the image beside the document at `documentPath`; answers the link to it, or null when it could not. */
export async function storeImage(documentPath: string, blob: Blob, now: Date): Promise<string | null> {
  try {
    const fs = await loadFs();
    const home = folderOf(documentPath);
    const folder = joinPath(home, 'attachments');
    await prepareAttachmentsFolder(home);
    const base = attachmentBase(documentPath);
    const stamp = timeStamp(now);
    let ext = attachmentExtension(blob.type);
    let data = blob;
    if (ext === null) {
      data = await convertToPng(blob);
      ext = 'png';
    }
    const bytes = new Uint8Array(await data.arrayBuffer());
    const names = Array.from({ length: IMAGE_CANDIDATES }, (_, n) =>
      n === 0 ? `${base}-${stamp}.${ext}` : `${base}-${stamp}-${n}.${ext}`,
    );
    const made = await createExclusive(
      names.map((name) => joinPath(folder, name)),
      (p) => fs.writeFile(p, bytes, { createNew: true }),
    );
    if (!made) throw new Error('every candidate name is taken');
    return 'attachments/' + baseName(made);
  } catch (e) {
    if (e instanceof AttachmentsRefused) throw e;
    console.error('[saveImageBlob] failed:', e);
    return null;
  }
}
