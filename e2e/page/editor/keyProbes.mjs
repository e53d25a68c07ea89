// Page-side probes of the key table, shared by its Chromium and WebKitGTK runs.
// Each is a plain function run inside the page (no imports, no closures).

/**
 * Viewport points for a mouse drag over the visible characters [from, to) of a
 * row's text element: just inside the first character's left edge and the last
 * character's right edge.
 */
export function dragPoints(row, from, to) {
  const rowEl = document.querySelectorAll('.editor [data-block-id]')[row];
  const el = rowEl.querySelector('.block__text') ?? rowEl.querySelector('.block');
  const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
  const charBox = (at) => {
    let total = 0;
    for (let t = walker.nextNode(); t; t = walker.nextNode()) {
      if (at < total + t.length) {
        const r = document.createRange();
        r.setStart(t, at - total);
        r.setEnd(t, at - total + 1);
        walker.currentNode = el;
        return r.getBoundingClientRect();
      }
      total += t.length;
    }
    throw new Error(`no character ${at} in row ${row}`);
  };
  const first = charBox(from);
  const last = charBox(to - 1);
  const inset = (box) => Math.min(2, box.width / 4);
  return {
    from: { x: Math.round(first.left + inset(first)), y: Math.round(first.top + first.height / 2) },
    to: { x: Math.round(last.right - inset(last)), y: Math.round(last.top + last.height / 2) },
  };
}

/** Each row's block element as markup: child rows left out, ids that change on every read blanked. */
export function rowsMarkup() {
  return [...document.querySelectorAll('.editor [data-block-id]')].map((row) => {
    const block = row.querySelector('.block');
    if (!block) return null;
    const copy = block.cloneNode(true);
    copy.querySelectorAll('[data-block-id]').forEach((child) => child.remove());
    for (const attr of ['data-toggle-id', 'data-toggle-empty']) {
      copy.querySelectorAll(`[${attr}]`).forEach((e) => e.setAttribute(attr, ''));
    }
    return copy.outerHTML;
  });
}
