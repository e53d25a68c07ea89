// The measures taken alike of the block editor, of ProseMirror and of a plain
// <textarea> in one page: scrolling to the end and back to the top until the
// screen is painted, the undo and redo of one typed key, pastes of 100 and
// 1,000 lines until the page settles and the undo of the first, Enter and
// Backspace at a paragraph's start. The page functions act on
// `window.benchSubject`, the editor under measure; each is sent as source text.

// Installs `window.benchSubject` for the editor the page holds: 'editor', 'prosemirror' or 'textarea'.
export function pageSubject(kind) {
  const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
  if (kind === 'textarea') {
    const ta = document.getElementById('bench-textarea');
    // The floor of a paste: the text set in place (the engine's typing path
    // takes every line as a typed line break); its undo puts back what was there.
    let pasted = null;
    window.benchSubject = {
      kind,
      root: ta,
      frame,
      paste: (text) => {
        const [at, end] = [ta.selectionStart, ta.selectionEnd];
        pasted = { at, length: text.length, old: ta.value.slice(at, end) };
        ta.setRangeText(text, at, end, 'end');
      },
      undo: () => {
        if (!pasted) return document.execCommand('undo');
        ta.setRangeText(pasted.old, pasted.at, pasted.at + pasted.length, 'end');
        pasted = null;
        return true;
      },
      redo: () => document.execCommand('redo'),
    };
    return true;
  }
  if (kind === 'editor') {
    const ed = window.benchEditor;
    const root = window.benchEditorRoot;
    const inner = root.querySelector('.editor__inner');
    window.benchSubject = {
      kind,
      root,
      frame,
      column: inner,
      rows: () => [...inner.children].filter((el) => el.hasAttribute('data-block-id')),
      isLast: (row) => row.getAttribute('data-block-id') === ed.api().blocks.at(-1).id,
      paragraphIn: (row) => row.querySelector(':scope > .block-row__content > p.block'),
      paragraphs: 'p.block',
      undo: () => ed.api().undo(),
      redo: () => ed.api().redo(),
      blocks: () => ed.api().blocks.length,
    };
    return true;
  }
  const pm = window.benchProseMirror;
  const dom = pm.view.dom;
  window.benchSubject = {
    kind,
    root: window.benchProseMirrorRoot,
    frame,
    column: dom,
    rows: () => [...dom.children],
    isLast: (row) => row === dom.lastElementChild,
    paragraphIn: (row) => (row.tagName === 'P' ? row : null),
    paragraphs: '.ProseMirror > p',
    undo: pm.undo,
    redo: pm.redo,
    blocks: pm.blocks,
  };
  return true;
}

// ProseMirror mounted to its first paint, then scrolled straight to its end
// as the block editor is right after opening.
export async function pageMountProseMirror(md) {
  const root = document.createElement('div');
  root.style.cssText = 'position:fixed;inset:0;overflow:auto;background:#fff;z-index:10000';
  document.body.append(root);
  const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
  const t0 = performance.now();
  window.benchProseMirror = window.BenchProseMirror.mountProseMirror(root, md);
  window.benchProseMirrorRoot = root;
  await frame();
  const ms = performance.now() - t0;
  const last = window.benchProseMirror.view.dom.lastElementChild;
  const t1 = performance.now();
  root.scrollTop = root.scrollHeight;
  for (;;) {
    const r = last.getBoundingClientRect();
    if (r.bottom > 0 && r.top < root.clientHeight) break;
    root.scrollTop = root.scrollHeight;
    await frame();
  }
  await frame();
  const allRows = performance.now() - t1;
  await new Promise((r) => setTimeout(r, 1000));
  return { ms, allRows, blocks: window.benchProseMirror.blocks() };
}

export function pageUnmountProseMirror() {
  window.benchProseMirror.unmount();
  window.benchProseMirrorRoot.remove();
  return true;
}

// Scrolled to 'end' or 'top', to the frame whose screen rows cover with no
// blank stretch over 40 px (at the end: with the last row among them).
export async function pageScrollPainted(where) {
  const s = window.benchSubject;
  const root = s.root;
  const target = () => (where === 'end' ? root.scrollHeight : 0);
  const painted = () => {
    if (s.kind === 'textarea') return true;
    const screen = root.getBoundingClientRect();
    const columnEnd = s.column.getBoundingClientRect().bottom - parseFloat(getComputedStyle(s.column).paddingBottom);
    const end = Math.min(screen.bottom, columnEnd);
    const rows = s.rows().map((el) => [el, el.getBoundingClientRect()]).filter(([, r]) => r.bottom > screen.top && r.top < end);
    if (rows.length === 0) return false;
    if (where === 'end' && !rows.some(([el]) => s.isLast(el))) return false;
    let y = screen.top;
    for (const [, r] of rows) {
      if (r.top - y > 40) return false;
      y = Math.max(y, r.bottom);
    }
    return end - y <= 40;
  };
  await new Promise((r) => setTimeout(r, 300));
  const t0 = performance.now();
  root.scrollTop = target();
  for (let n = 0; ; n++) {
    await s.frame();
    if (painted()) break;
    if (n > 2000) {
      const screen = root.getBoundingClientRect();
      const boxes = s.rows().map((el) => [el.tagName, el.getBoundingClientRect()]).filter(([, r]) => r.bottom > screen.top && r.top < screen.bottom).map(([t, r]) => `${t} ${r.top.toFixed(0)}-${r.bottom.toFixed(0)}`);
      throw new Error(`${s.kind}: never painted at the ${where}: screen ${screen.top}-${screen.bottom}, column ends ${s.column.getBoundingClientRect().bottom}, rows ${boxes.join(', ')}`);
    }
    root.scrollTop = target();
  }
  return performance.now() - t0;
}

// The caret at the end of a paragraph in the middle of the document, or at
// the start of one that follows a paragraph (so Backspace joins the two).
export async function pageCaretMiddle(atParagraphStart) {
  const s = window.benchSubject;
  if (s.kind === 'textarea') {
    const text = s.root.value;
    const mid = text.length >> 1;
    const at = atParagraphStart ? text.indexOf('\n\n', mid) + 2 : text.indexOf('\n', mid);
    s.root.focus();
    s.root.setSelectionRange(at, at);
    return true;
  }
  await window.caretInMiddleParagraph(s.root, s.paragraphs);
  if (!atParagraphStart) return true;
  const screen = s.root.getBoundingClientRect();
  const rows = s.rows().filter((el) => {
    const r = el.getBoundingClientRect();
    return r.top > screen.top && r.bottom < screen.bottom;
  });
  const after = rows.filter((row, i) => i > 0 && s.paragraphIn(row) && s.paragraphIn(rows[i - 1]));
  if (after.length === 0) throw new Error(`${s.kind}: no paragraph after a paragraph on screen`);
  window.caretAtEndOf(s.paragraphIn(after[after.length >> 1]), true);
  await s.frame();
  return true;
}

// Counts the page's changes from now; the function it returns resolves with
// the ms from `t0` to the end of the frame after the last change, once three
// frames pass with none. A textarea's edits change no nodes: its next frame.
export function pageWatchChanges(s, t0) {
  let count = 0;
  const mo = new MutationObserver((list) => (count += list.length));
  if (s.kind !== 'textarea') mo.observe(s.root, { subtree: true, childList: true, characterData: true });
  return async ({ settle = true } = {}) => {
    let seen = 0;
    let last = s.kind === 'textarea' ? 0 : NaN;
    for (let quiet = 0, n = 0; quiet < (settle ? 3 : 1); n++) {
      await s.frame();
      if (count !== seen || (s.kind === 'textarea' && n === 0)) {
        seen = count;
        last = performance.now() - t0;
        quiet = 0;
        if (!settle) break;
      } else if (seen > 0 || s.kind === 'textarea') quiet++;
      if (n > 5000) throw new Error(`${s.kind}: the page never settled`);
    }
    mo.disconnect();
    return last;
  };
}

// Undo (or redo) to the frame that shows it; `settle`: to the frame after its last change.
export async function pageHistory({ redo = false, settle = false }) {
  const s = window.benchSubject;
  await new Promise((r) => setTimeout(r, 300));
  const t0 = performance.now();
  const changes = window.benchWatchChanges(s, t0);
  const done = redo ? s.redo() : s.undo();
  if (!done && s.kind !== 'textarea') throw new Error(`${s.kind}: nothing to ${redo ? 'redo' : 'undo'}`);
  return changes({ settle });
}

// Lines of markdown as a person pastes them: list items under a heading every tenth line.
export function pastedLines(count) {
  return Array.from({ length: count }, (_, i) =>
    i % 10 === 0 ? `## Pasted part ${i / 10}` : `- pasted item ${i} with **bold**, \`code\` and [a link](https://example.org/${i})`,
  ).join('\n');
}

// A paste of `text` at the caret, to the frame after the page settles.
export async function pagePaste(text) {
  const s = window.benchSubject;
  await new Promise((r) => setTimeout(r, 300));
  const t0 = performance.now();
  const changes = window.benchWatchChanges(s, t0);
  if (s.kind === 'textarea') s.paste(text);
  else {
    const data = new DataTransfer();
    data.setData('text/plain', text);
    const target = document.activeElement;
    target.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
  }
  return changes();
}

// Arms the measure of the next key press: its keydown to the frame after its
// first change (a node or, in a textarea, its input event).
export function pageArmKey() {
  const s = window.benchSubject;
  window.benchKey = { ms: null };
  let t0 = 0;
  let done = false;
  const changed = () => {
    if (done || !t0) return;
    done = true;
    mo.disconnect();
    s.root.removeEventListener('input', changed, true);
    s.frame().then(() => (window.benchKey.ms = performance.now() - t0));
  };
  const mo = new MutationObserver(changed);
  window.addEventListener('keydown', () => (t0 = performance.now()), { capture: true, once: true });
  mo.observe(s.root, { subtree: true, childList: true, characterData: true });
  s.root.addEventListener('input', changed, true);
  return true;
}

export function pageKeyMs() {
  return window.benchKey.ms;
}

export function pageBlockCount() {
  return window.benchSubject.blocks?.() ?? null;
}

/** A script that makes the helpers the page functions call. */
export const installSideBySide = `window.benchWatchChanges = ${pageWatchChanges};`;
