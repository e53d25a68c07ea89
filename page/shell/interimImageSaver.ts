// Images stored beside the document until the real workspace lands: the
// attachments folder, "<name>-YYYYMMDD-HHMMSS.<ext>", never over an existing file.
import { loadFs } from '../host/plugins';
import { dirname } from '../editor/paths';

const EXTENSIONS: Record<string, string> = {
  'image/png': 'png',
  'image/jpeg': 'jpg',
  'image/gif': 'gif',
  'image/webp': 'webp',
  'image/bmp': 'bmp',
  'image/svg+xml': 'svg',
};

function stamp(d: Date): string {
  const p = (n: number) => String(n).padStart(2, '0');
  return `${d.getFullYear()}${p(d.getMonth() + 1)}${p(d.getDate())}-${p(d.getHours())}${p(d.getMinutes())}${p(d.getSeconds())}`;
}

export async function saveImageBeside(docPath: string | null, blob: Blob): Promise<string | null> {
  const ext = EXTENSIONS[blob.type];
  if (!docPath || !ext) return null;
  try {
    const fs = await loadFs();
    const sep = docPath.includes('\\') ? '\\' : '/';
    const folder = dirname(docPath) + sep + 'attachments';
    await fs.mkdir(folder, { recursive: true });
    const name = docPath.slice(Math.max(docPath.lastIndexOf('/'), docPath.lastIndexOf('\\')) + 1);
    const base = name.replace(/\.[^.]*$/, '').replace(/[^\p{L}\p{N}_-]/gu, '_').slice(0, 40) || 'doc';
    const when = stamp(new Date());
    const bytes = new Uint8Array(await blob.arrayBuffer());
    for (let n = 0; n <= 1000; n++) {
      const file = `${base}-${when}${n === 0 ? '' : `-${n}`}.${ext}`;
      try {
        await fs.writeFile(folder + sep + file, bytes, { createNew: true });
        return 'attachments/' + file;
      } catch (e) {
        if (!(await fs.exists(folder + sep + file))) throw e;
      }
    }
    throw new Error('every candidate name is taken');
  } catch (e) {
    console.error('[saveImageBlob] failed:', e);
    return null;
  }
}
