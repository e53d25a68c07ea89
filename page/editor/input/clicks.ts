// Clicks inside the block column: the empty-toggle hint, images, links.
import { imageIndexOf } from '../inline/inlineIndex';
import { openTarget } from '../links/openAddress';
import { linkTarget } from '../links/openRules';
import type { EditorRuntime } from '../model/runtime';

export function handleEditorClick(rt: EditorRuntime, e: MouseEvent): void {
  const target = e.target instanceof Element ? e.target : null;
  if (!target) return;
  const hint = target.closest('[data-toggle-empty]');
  const toggleId = hint?.getAttribute('data-toggle-empty');
  if (toggleId) {
    e.preventDefault();
    e.stopPropagation();
    rt.api().insertAsLastChild(toggleId, 'p');
    return;
  }
  if (target.nodeName === 'IMG' && !target.closest('.block--table')) {
    e.preventDefault();
    e.stopPropagation();
    const blockId = target.closest('[data-block-id]')?.getAttribute('data-block-id');
    if (!blockId) return;
    const img = target as HTMLImageElement;
    const rect = img.getBoundingClientRect();
    let ratio = img.naturalWidth && img.naturalHeight ? img.naturalWidth / img.naturalHeight : rect.width / rect.height;
    if (!Number.isFinite(ratio) || ratio === 0) ratio = 1;
    rt.setUi({
      imageSelection: { blockId, imgIdx: imageIndexOf(img) ?? -1, width: rect.width, height: rect.height, ratio, rect },
    });
    return;
  }
  if (rt.ui().imageSelection) rt.setUi({ imageSelection: null });
  const href = target.closest('a')?.getAttribute('href');
  if (!href) return;
  e.preventDefault();
  if (e.ctrlKey || e.metaKey) {
    e.stopPropagation();
    openTarget(rt, linkTarget(href, rt.filePath()));
  }
}

const HOVER = 'block-row--hover';

/** Marks the innermost row under the pointer, whose controls then show; returns the remover. */
export function trackHoveredRow(inner: HTMLElement): () => void {
  let current: Element | null = null;
  const mark = (row: Element | null) => {
    // A re-render that changes the row's class (a bullet typed into a to-do) drops the mark.
    if (row === current && (!row || row.classList.contains(HOVER))) return;
    if (current !== row) current?.classList.remove(HOVER);
    row?.classList.add(HOVER);
    current = row;
  };
  const over = (e: MouseEvent) => mark(e.target instanceof Element ? e.target.closest('.block-row') : null);
  const leave = () => mark(null);
  inner.addEventListener('mouseover', over);
  inner.addEventListener('mouseleave', leave);
  return () => {
    inner.removeEventListener('mouseover', over);
    inner.removeEventListener('mouseleave', leave);
    mark(null);
  };
}

/** Keeps `ctrlHeld` while Ctrl or Cmd is down; returns the remover. */
export function trackCtrl(rt: EditorRuntime): () => void {
  const down = (e: KeyboardEvent) => {
    if ((e.ctrlKey || e.metaKey) && !rt.ui().ctrlHeld) rt.setUi({ ctrlHeld: true });
  };
  const up = (e: KeyboardEvent) => {
    if (!e.ctrlKey && !e.metaKey && rt.ui().ctrlHeld) rt.setUi({ ctrlHeld: false });
  };
  const blur = () => {
    if (rt.ui().ctrlHeld) rt.setUi({ ctrlHeld: false });
  };
  window.addEventListener('keydown', down);
  window.addEventListener('keyup', up);
  window.addEventListener('blur', blur);
  return () => {
    window.removeEventListener('keydown', down);
    window.removeEventListener('keyup', up);
    window.removeEventListener('blur', blur);
  };
}
