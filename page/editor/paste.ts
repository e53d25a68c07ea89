// Paste into the editor. Image files are stored beside the document and
// inserted at the caret. Text and HTML are left to the webview, which inserts
// them into the block; that block is switched to its source first, so the
// pasted text lands among the block's markup, not in its rendered face.
import { insertImages } from './images/insertImages';
import { beginEdit } from './keys/firstEdit';
import { insideTable } from './keys/dispatcher';
import type { EditorRuntime } from './runtime';

export function imageFilesOf(data: DataTransfer | null): File[] {
  const files: File[] = [];
  for (const item of data?.items ?? []) {
    if (item.kind !== 'file' || !item.type.startsWith('image/')) continue;
    const file = item.getAsFile();
    if (file) files.push(file);
  }
  return files;
}

export function handlePaste(rt: EditorRuntime, e: ClipboardEvent): void {
  const images = imageFilesOf(e.clipboardData);
  if (images.length > 0) {
    e.preventDefault();
    e.stopPropagation();
    void insertImages(rt, images);
    return;
  }
  if (insideTable(e)) return;
  beginEdit();
}

export async function copyText(text: string): Promise<boolean> {
  if (navigator.clipboard && window.isSecureContext) {
    try {
      await navigator.clipboard.writeText(text);
      return true;
    } catch {
      // the hidden text area below may still work
    }
  }
  try {
    const area = document.createElement('textarea');
    area.value = text;
    area.style.position = 'fixed';
    area.style.top = '-1000px';
    area.style.opacity = '0';
    document.body.append(area);
    area.focus();
    area.select();
    const ok = document.execCommand('copy');
    area.remove();
    return ok;
  } catch {
    return false;
  }
}

async function asPng(blob: Blob): Promise<Blob> {
  if (blob.type === 'image/png') return blob;
  const url = URL.createObjectURL(blob);
  try {
    const img = new Image();
    img.crossOrigin = 'anonymous';
    await new Promise<void>((resolve, reject) => {
      img.onload = () => resolve();
      img.onerror = () => reject(new Error('img load failed'));
      img.src = url;
    });
    const canvas = document.createElement('canvas');
    canvas.width = img.naturalWidth;
    canvas.height = img.naturalHeight;
    const ctx = canvas.getContext('2d');
    if (!ctx) throw new Error('no 2d context');
    ctx.drawImage(img, 0, 0);
    return await new Promise<Blob>((resolve, reject) =>
      canvas.toBlob((b) => (b ? resolve(b) : reject(new Error('toBlob null'))), 'image/png'),
    );
  } finally {
    URL.revokeObjectURL(url);
  }
}

export async function copyImageBlob(src: string): Promise<boolean> {
  try {
    const response = await fetch(src);
    const png = await asPng(await response.blob());
    await navigator.clipboard.write([new ClipboardItem({ 'image/png': png })]);
    return true;
  } catch (e) {
    console.warn('[copyImageBlob] failed:', e);
    return false;
  }
}
