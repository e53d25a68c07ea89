// Page-side probes of the key table, shared by its Chromium and WebKitGTK drivers.
// Each is a plain function run inside the page (no imports, no closures).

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
