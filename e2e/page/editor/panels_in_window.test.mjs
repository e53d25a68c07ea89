// Menus, popovers and the selection popup stay inside a small window in real
// Chromium: near the bottom they open upward or move up, keeping their height cap.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { startHostedHarness } from './hostedHarness.mjs';

const WIDTH = 900;
const HEIGHT = 800;

let h;
before(async () => {
  h = await startHostedHarness({ extraExports: { 'agent/testing/popupHarness.tsx': ['mountSelectionPopup'] } });
});
after(async () => {
  await h?.close();
  assert.deepEqual(h?.errors ?? [], []);
});

const LAST = 39;
const DOC = [
  ...Array.from({ length: LAST - 1 }, (_, i) => `line ${i}`),
  'see [the link](https://x.org)',
  '<img src="attachments/a.png" width="700">',
].join('\n\n');

async function openAtBottom() {
  const { page } = await h.open(DOC);
  await page.setViewportSize({ width: WIDTH, height: HEIGHT });
  // Scrolled to the end, as a person would: the last rows are built as they come on screen.
  await page.evaluate(async () => {
    const inner = document.querySelector('.editor__inner');
    let scroller = inner.parentElement;
    while (!/(auto|scroll)/.test(getComputedStyle(scroller).overflowY)) scroller = scroller.parentElement;
    for (let i = 0; i < 100 && !inner.lastElementChild.hasAttribute('data-block-id'); i++) {
      scroller.scrollTop = scroller.scrollHeight;
      await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
    }
    inner.lastElementChild.scrollIntoView({ block: 'end' });
  });
  return page;
}

async function assertInside(locator, what) {
  const b = await locator.boundingBox();
  assert.ok(b, `${what} is shown`);
  const inside = b.x >= 0 && b.y >= 0 && b.x + b.width <= WIDTH && b.y + b.height <= HEIGHT;
  assert.ok(inside, `${what} at ${JSON.stringify(b)} lies outside the ${WIDTH}x${HEIGHT} window`);
  return b;
}

describe('panels stay inside the window', { timeout: 90_000 }, () => {
  it('the Turn into submenu of a row at the bottom: inside, capped, every type reachable by scrolling', async () => {
    const page = await openAtBottom();
    const row = page.locator('.editor__inner > .block-row').last();
    await row.hover();
    await row.locator('.block-row__btn--add').click();
    const menu = await assertInside(page.locator('.block-menu').first(), 'the + menu');
    const buttonTop = (await row.locator('.block-row__btn--add').boundingBox()).y;
    assert.ok(menu.y + menu.height <= buttonTop, 'the + menu opens above its button');
    await page.locator('.block-menu__item--has-submenu').hover();
    const sub = page.locator('.block-menu--submenu');
    const box = await assertInside(sub, 'the submenu');
    assert.ok(box.height <= HEIGHT * 0.6 + 1, `submenu ${box.height} px high`);
    await sub.locator('[data-type="divider"]').scrollIntoViewIfNeeded();
    await assertInside(sub.locator('[data-type="divider"]'), 'the last type');
    await sub.locator('[data-type="h2"]').scrollIntoViewIfNeeded();
    await sub.locator('[data-type="h2"]').click();
    assert.deepEqual(await page.evaluate(() => window.ed.api().blocks.slice(-2).map((b) => b.type)), ['p', 'h2']);
  });

  it('in a window too narrow for the submenu beside the menu it moves in over the menu and takes a choice', async () => {
    const { page } = await h.open('first');
    await page.setViewportSize({ width: 480, height: HEIGHT });
    const row = page.locator('.editor__inner > .block-row').first();
    await row.hover();
    await row.locator('.block-row__btn--add').click();
    const item = page.locator('.block-menu__item--has-submenu');
    await item.hover();
    const sub = await page.locator('.block-menu--submenu').boundingBox();
    assert.ok(sub.x >= 0 && sub.x + sub.width <= 480, `submenu at ${JSON.stringify(sub)}`);
    const box = await item.boundingBox();
    await page.mouse.move(sub.x + 20, box.y + box.height / 2, { steps: 5 });
    await page.locator('.block-menu--submenu [data-type="quote"]').click();
    assert.deepEqual(await page.evaluate(() => window.ed.api().blocks.map((b) => b.type)), ['p', 'quote']);
  });

  it('the grip menu of the last row opens above the grip', async () => {
    const page = await openAtBottom();
    const row = page.locator('.editor__inner > .block-row').last();
    await row.hover();
    const grip = await row.locator('.block-row__btn--grip').boundingBox();
    await row.locator('.block-row__btn--grip').click();
    const menu = await assertInside(page.locator('.block-menu'), 'the grip menu');
    assert.ok(menu.y + menu.height <= grip.y, 'above the grip');
  });

  it('the image menu and the link popover at the window corner open up and to the left of the pointer', async () => {
    const page = await openAtBottom();
    const img = await page.locator('.block img').boundingBox();
    const x = img.x + img.width - 2;
    const y = img.y + img.height / 2;
    await page.mouse.click(x, y, { button: 'right' });
    const menu = page.locator('.ctx-menu');
    const box = await menu.boundingBox();
    assert.ok(Math.abs(box.x + box.width - x) < 1 && Math.abs(box.y + box.height - y) < 1, `menu at ${JSON.stringify(box)}, pointer ${x},${y}`);
    await page.keyboard.press('Escape');
    await page.locator('.block a').click({ button: 'right' });
    await assertInside(page.locator('.link-edit'), 'the link popover');
  });

  it('the selection popup over a selection at the window corner', async () => {
    const { page } = await h.open('');
    await page.setViewportSize({ width: WIDTH, height: HEIGHT });
    await page.evaluate(() => {
      const root = document.body.appendChild(document.createElement('div'));
      window.harness.mountSelectionPopup(root, 10, 4);
    });
    await page.locator('.selection-popup').waitFor();
    await assertInside(page.locator('.selection-popup'), 'the selection popup');
  });
});
