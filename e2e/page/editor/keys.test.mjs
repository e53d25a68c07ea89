// Keyboard, typing, clicks, paste and clipboard of the block editor in real
// Chromium: real key and mouse events through the protocol.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { startHarness } from './harness.mjs';
import { KEY_CASES } from './keyCases.mjs';
import { dragPoints, rowsMarkup } from './keyProbes.mjs';

const EXTRA = { 'editor/testing/frameShortcuts.tsx': ['mountFrameShortcuts'] };

let harness;
let shared;
before(async () => {
  harness = await startHarness({ extraExports: EXTRA });
  shared = await open('');
  await shared.context().grantPermissions(['clipboard-read', 'clipboard-write']);
});
after(async () => {
  await harness?.close();
});

async function open(markdown, options) {
  const page = await harness.open(markdown, options);
  await page.evaluate(() => {
    window.harness.mountFrameShortcuts(window.ed);
    const outside = document.createElement('button');
    outside.id = 'outside';
    outside.textContent = 'outside';
    document.body.prepend(outside);
    window.ed.flushRendering();
  });
  await page.evaluate(`window.dragPoints = ${dragPoints}; window.rowsMarkup = ${rowsMarkup};`);
  return page;
}

// The shared page with a new document (a fresh history), nothing focused.
async function reload(markdown) {
  await shared.evaluate((md) => {
    document.activeElement?.blur();
    window.getSelection()?.removeAllRanges();
    window.ed.load(md);
  }, markdown);
  await settle(shared);
  await shared.evaluate(() => window.ed.flushRendering());
  return shared;
}

// Two frames: deferred caret placements and the store's re-render have run.
const settle = (page) => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));

function textSelector(row) {
  return `[data-block-id] >> nth=${row}`;
}

// The row's text element: its ".block__text", else its block element.
async function clickText(page, row) {
  const rowEl = page.locator(textSelector(row));
  const text = rowEl.locator('.block__text');
  await ((await text.count()) > 0 ? text.first() : rowEl.locator('.block').first()).click();
}

async function run(page, steps) {
  for (const step of steps) {
    if (step.at) {
      const [row, where, right = 0] = step.at;
      await clickText(page, row);
      await page.keyboard.press(where === 'start' ? 'Home' : 'End');
      for (let i = 0; i < right; i++) await page.keyboard.press('ArrowRight');
    } else if (step.cell) {
      await page.locator(step.cell).first().click();
      await page.keyboard.press('End');
    } else if (step.type !== undefined) {
      await page.keyboard.type(step.type);
    } else if (step.press) {
      await page.keyboard.press(step.press);
    } else if (step.select) {
      for (let i = 0; i < step.select; i++) await page.keyboard.press('Shift+ArrowRight');
    } else if (step.wait) {
      await page.waitForTimeout(step.wait);
    } else if (step.outside) {
      await page.locator('#outside').focus();
    } else if (step.paste !== undefined) {
      await page.evaluate((text) => navigator.clipboard.writeText(text), step.paste);
      await page.keyboard.press('Control+KeyV');
    } else if (step.drag) {
      const { from, to } = await page.evaluate(([row, a, b]) => window.dragPoints(row, a, b), step.drag);
      await page.mouse.move(from.x, from.y);
      await page.mouse.down();
      await page.mouse.move(to.x, to.y, { steps: 5 });
      await page.mouse.up();
    } else if (step.turnInto) {
      const [row, type] = step.turnInto;
      const rowEl = page.locator(textSelector(row));
      await rowEl.hover();
      await rowEl.locator('.block-row__btn--grip').first().click();
      await page.locator('.block-menu .block-menu__item--has-submenu').first().hover();
      await page.locator(`.block-menu--submenu [data-type="${type}"]`).click();
    }
    await settle(page);
  }
}

const markdown = (page) => page.evaluate(() => window.ed.markdown());

// With the focus gone, every row must show what a fresh editor on the same document shows.
async function assertFreshRender(page) {
  await page.locator('#outside').focus();
  await settle(page);
  const shown = await page.evaluate(() => window.rowsMarkup());
  await page.evaluate(() => {
    // The same blocks under new ids: every row is mounted anew.
    const renew = (list) => list.map((b) => ({ ...b, id: `${b.id}~`, ...(b.children ? { children: renew(b.children) } : {}) }));
    window.ed.api().replaceAll(renew(window.ed.api().blocks));
    window.ed.flushRendering();
  });
  await settle(page);
  assert.deepEqual(shown, await page.evaluate(() => window.rowsMarkup()), 'the rows as a fresh render shows them');
}

describe('typing sessions in Chromium', () => {
  for (const c of KEY_CASES) {
    it(c.name, async () => {
      const page = await reload(c.seed);
      await run(page, c.steps);
      assert.equal(await markdown(page), c.md);
      if (c.clip !== undefined) assert.equal(await page.evaluate(() => navigator.clipboard.readText()), c.clip);
      if (c.then) {
        await run(page, c.then);
        assert.equal(await markdown(page), c.md2);
      }
      await assertFreshRender(page);
    });
  }
});

// The caret corrections wait for the next frame; a key pressed before it must
// still land where the correction puts the caret. Frames are held back here so
// the keys surely come first.
describe('keys pressed before the next frame', () => {
  const cases = [
    { name: 'a character after a typed prefix goes before the text', seed: 'Notes', at: [0, 'start'], keys: ['#', '#', ' ', 'X'], md: '## XNotes' },
    { name: 'a character after a typed prefix in a bullet item goes before its text', seed: '* item one', at: [0, 'start'], keys: ['1', '.', ' ', 'Z'], md: '1. Zitem one' },
    { name: 'a character after a join by Backspace goes at the join', seed: 'Hello\n\nWorld', at: [1, 'start'], keys: ['Backspace', '-'], md: 'Hello-World' },
    { name: 'a character after a list item became a paragraph goes at its start', seed: '* abc', at: [0, 'start'], keys: ['Backspace', '|'], md: '|abc' },
  ];
  for (const c of cases) {
    it(c.name, async () => {
      const page = await reload(c.seed);
      await run(page, [{ at: c.at }]);
      await page.evaluate(() => {
        window.realFrame = window.requestAnimationFrame;
        window.requestAnimationFrame = (cb) => setTimeout(() => window.realFrame(cb), 400);
      });
      try {
        for (const key of c.keys) await page.keyboard.press(key);
      } finally {
        await page.evaluate(() => {
          window.requestAnimationFrame = window.realFrame;
        });
      }
      await page.waitForTimeout(500);
      await settle(page);
      assert.equal(await markdown(page), c.md);
    });
  }
});

describe('refused typing in Chromium', () => {
  it('a block holding only an image takes no typed text', async () => {
    const page = await reload('![i](x.png)\n\nb');
    await page.evaluate(() => {
      const el = document.querySelector('[data-block-id] .block');
      el.focus();
      window.getSelection().collapse(el, el.childNodes.length);
    });
    await page.keyboard.type('xy');
    await settle(page);
    assert.equal(await markdown(page), '![i](x.png)\n\nb');
  });
});
