// What the editor puts on the clipboard: text, and images as PNG, through the
// webview's own clipboard; and the image menu's three copy actions.
import type { ImageMenuState } from '../model/editorState';
import type { EditorRuntime } from '../model/runtime';

function copyWithTextArea(text: string): boolean {
  try {
    const area = document.createElement('textarea');
    area.value = text;
    area.style.position = 'fixed';
    area.style.top = '-1000px';
    area.style.opacity = '0';
    document.body.appendChild(area);
    area.focus();
    area.select();
    try {
      return document.execCommand('copy');
    } finally {
      area.remove();
    }
  } catch {
    return false;
  }
}

export async function copyText(text: string): Promise<boolean> {
  if (navigator.clipboard?.writeText && window.isSecureContext) {
    try {
      await navigator.clipboard.writeText(text);
      return true;
    } catch {
      // The text area below may still get it there.
    }
  }
  return copyWithTextArea(text);
}

function loadImage(url: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const img = new Image();
    img.crossOrigin = 'anonymous';
    img.onload = () => resolve(img);
    img.onerror = () => reject(new Error('img load failed'));
    img.src = url;
  });
}

// Drawn from an image element, not fetched: the page's policy lets it load
// images but open no connection (web images need CORS either way).
async function imageAsPng(src: string): Promise<Blob | null> {
  const img = await loadImage(src);
  const canvas = document.createElement('canvas');
  canvas.width = img.naturalWidth;
  canvas.height = img.naturalHeight;
  const ctx = canvas.getContext('2d');
  if (!ctx) return null;
  ctx.drawImage(img, 0, 0);
  const png = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, 'image/png'));
  if (!png) throw new Error('toBlob null');
  return png;
}

export async function copyImageBlob(src: string): Promise<boolean> {
  try {
    const png = await imageAsPng(src);
    if (!png) return false;
    await navigator.clipboard.write([new ClipboardItem({ 'image/png': png })]);
    return true;
  } catch (err) {
    console.warn('[copyImageBlob] failed:', err);
    return false;
  }
}

export type ImageCopyAction = 'image' | 'url' | 'markdown';

const COPY_ACTIONS = {
  image: {
    copy: (s: ImageMenuState) => copyImageBlob(s.src),
    ok: ['editor.imageCopied', 1500],
    fail: ['editor.imageCopyFailed', 2500],
  },
  url: { copy: (s: ImageMenuState) => copyText(s.src), ok: ['editor.urlCopied', 1500], fail: ['editor.urlCopyFailed', 1500] },
  markdown: {
    copy: (s: ImageMenuState) => copyText(`![${s.alt}](${s.src})`),
    ok: ['editor.markdownCopied', 1500],
    fail: ['editor.copyFailed', 1500],
  },
} as const;

/** One copy action of the image menu: copies, tells the outcome in a toast, closes the menu. */
export async function copyFromImageMenu(rt: EditorRuntime, action: ImageCopyAction, state: ImageMenuState): Promise<void> {
  const { copy, ok, fail } = COPY_ACTIONS[action];
  const done = await copy(state);
  const [key, ms] = done ? ok : fail;
  rt.showToast(rt.t(key), ms);
  rt.setUi({ openImageMenu: null });
}
