// Long documents in real Chromium: only the rows near the screen are built,
// and the column behaves as if every row were there.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { startHarness } from './harness.mjs';

let h;
before(async () => {
  h = await startHarness();
});
after(async () => {
  await h?.close();
});

// Every kind of row, with margins of every size and rows of several lines.
function longDocument(count) {
  const out = [];
  for (let i = 0; i < count; i++) {
    const k = i % 12;
    if (k === 0) out.push(`## Heading ${i}`);
    else if (k === 3) out.push(`- item ${i} ${'with words '.repeat(i % 5)}`);
    else if (k === 5) out.push(`| a ${i} | b |\n|---|---|\n| **cell ${i}** | c |`);
    else if (k === 7) out.push('```\ncode ' + i + '\nsecond line\n```');
    else if (k === 9) out.push(`> quote ${i}`);
    else if (k === 10) out.push('---');
    else out.push(`row ${i} with **bold** and \`code\` ${'and more text to wrap '.repeat(i % 9)}`);
  }
  return out.join('\n\n');
}

const frame = (page) => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0))));
const settle = async (page) => {
  for (let i = 0; i < 4; i++) await frame(page);
};
const scrollTo = (page, y) => page.evaluate((top) => (document.getElementById('root').scrollTop = top), y);

// The built rows: id, top relative to the column, and whether on screen.
const builtRows = (page) =>
  page.evaluate(() => {
    const inner = document.querySelector('.editor__inner');
    const top = inner.getBoundingClientRect().top;
    const root = document.getElementById('root').getBoundingClientRect();
    return [...inner.children]
      .filter((el) => el.hasAttribute('data-block-id'))
      .map((el) => {
        const r = el.getBoundingClientRect();
        return { id: el.getAttribute('data-block-id'), y: r.top - top, onScreen: r.bottom > root.top && r.top < root.bottom };
      });
  });

const storeIds = (page) => page.evaluate(() => window.ed.api().blocks.map((b) => b.id));

// A paragraph of one line on screen once scrolled to `y`, far from both ends
// of the column (whose rows stay built): its index in the document.
async function paragraphAt(page, y) {
  await scrollTo(page, y);
  await settle(page);
  return page.evaluate(() => {
    const root = document.getElementById('root').getBoundingClientRect();
    const shown = [...document.querySelectorAll('.editor__inner > .block-row p.block')].filter((p) => {
      const r = p.getBoundingClientRect();
      return r.top > root.top && r.bottom < root.bottom && /^row \d+ with bold/.test(p.innerText) && Number(/\d+/.exec(p.innerText)[0]) % 9 <= 2;
    });
    return Number(/^row (\d+)/.exec(shown[shown.length >> 1].innerText)[1]);
  });
}

describe('long documents', { timeout: 180_000 }, () => {
  it('builds about a screen of rows on open, reading the selection a few times, not once per row', async () => {
    const count = () => {
      window.selectionReads = 0;
      const read = window.getSelection.bind(window);
      window.getSelection = () => (window.selectionReads++, read());
      document.getSelection = window.getSelection;
    };
    const page = await h.open(longDocument(400), { init: count });
    await settle(page);
    const { reads, rows, bold } = await page.evaluate(() => ({
      reads: (window.ed.flushRendering(), window.selectionReads),
      rows: document.querySelectorAll('.editor__inner > .block-row').length,
      bold: document.querySelectorAll('.editor__inner > .block-row p.block strong').length,
    }));
    assert.ok(rows > 10 && rows < 150, `${rows} rows built`);
    assert.ok(bold > 0, 'the built rows show their markup');
    assert.ok(reads < 20, `${reads} reads of the selection`);
    await page.close();
  });

  it('every row stands where the whole column puts it, at any scroll position', async () => {
    const md = longDocument(300);
    // The whole column, built at once in a window taller than the document.
    const tall = await h.open(md, { height: 60000 });
    await settle(tall);
    const full = new Map((await builtRows(tall)).map((r) => [r.id, r.y]));
    const height = await tall.evaluate(() => document.querySelector('.editor__inner').getBoundingClientRect().height);
    const ids = await storeIds(tall);
    await tall.close();
    assert.equal(full.size, 300, 'the tall window builds every row');

    // The same document in an ordinary window, on the same ids.
    const page = await h.open('');
    await page.evaluate((text) => window.ed.load(text), md);
    await settle(page);
    const mine = await storeIds(page);
    const pos = (id) => full.get(ids[mine.indexOf(id)]);
    const offSeen = [];
    for (let y = 0; y < height; y += 700) {
      await scrollTo(page, y);
      await settle(page);
      const rows = await builtRows(page);
      assert.ok(rows.some((r) => r.onScreen), `a row on screen at ${y}`);
      // Built rows keep the document's order, and sit where the whole column has them.
      const order = rows.map((r) => mine.indexOf(r.id));
      assert.deepEqual(order, [...order].sort((a, b) => a - b), `rows in order at ${y}`);
      for (const r of rows) offSeen.push(Math.abs(r.y - pos(r.id)));
    }
    // Every row has been built once, so the column is as tall as the whole one.
    const column = await page.evaluate(() => document.querySelector('.editor__inner').getBoundingClientRect().height);
    assert.ok(Math.abs(column - height) < 2, `column ${column} px, the whole one ${height} px`);
    await scrollTo(page, 0);
    await settle(page);
    for (let y = 0; y < height; y += 1900) {
      await scrollTo(page, y);
      await settle(page);
      for (const r of await builtRows(page)) assert.ok(Math.abs(r.y - pos(r.id)) < 2, `row ${mine.indexOf(r.id)} at ${r.y}, the whole column has ${pos(r.id)}`);
    }
    await page.close();
  });

  it('scrolling straight to the end shows the last block; scrolling back keeps the row on screen in place', async () => {
    const page = await h.open(longDocument(2000));
    await settle(page);
    await page.evaluate(() => {
      const root = document.getElementById('root');
      root.scrollTop = root.scrollHeight;
    });
    await settle(page);
    const last = (await storeIds(page)).at(-1);
    const rows = await builtRows(page);
    assert.ok(rows.find((r) => r.id === last)?.onScreen, 'the last block on screen');
    // Upward in steps: rows built above replace estimates, the first row on screen stays put.
    for (let i = 0; i < 6; i++) {
      await page.mouse.move(600, 400);
      await page.mouse.wheel(0, -1500);
      await frame(page);
      const first = (await builtRows(page)).find((r) => r.onScreen);
      const at = await page.evaluate((id) => document.querySelector(`[data-block-id="${id}"]`).getBoundingClientRect().top, first.id);
      await settle(page);
      const now = await page.evaluate((id) => document.querySelector(`[data-block-id="${id}"]`)?.getBoundingClientRect().top, first.id);
      assert.ok(now !== undefined && Math.abs(now - at) < 2, `the row on screen moved from ${at} to ${now}`);
    }
    await page.close();
  });

  it('the focused block stays built while scrolled away, and the next keys go into it', async () => {
    const page = await h.open(longDocument(1500));
    await settle(page);
    const n = await paragraphAt(page, 40000);
    const box = await page.locator('p.block', { hasText: new RegExp(`^row ${n} with bold`) }).boundingBox();
    await page.mouse.click(box.x + 5, box.y + box.height / 2);
    await page.evaluate(() => document.activeElement.setAttribute('data-typed-into', ''));
    const target = page.locator('[data-typed-into]');
    await page.keyboard.press('End');
    await page.keyboard.type('A');
    await scrollTo(page, 200000);
    await settle(page);
    assert.equal(await target.count(), 1, 'the focused row is still built');
    await page.keyboard.type('B');
    await settle(page);
    const blocks = await page.evaluate(() => window.ed.api().blocks);
    assert.match(blocks[n].content, /AB$/);
    // Typing scrolled the caret back into view.
    const rows = await builtRows(page);
    assert.ok(rows.find((r) => r.id === blocks[n].id)?.onScreen, 'the typed-into row on screen');
    await page.close();
  });

  it('an edit undone while its row is far from the screen shows once scrolled back', async () => {
    const page = await h.open(longDocument(1500));
    await settle(page);
    const n = await paragraphAt(page, 40000);
    const target = page.locator('p.block', { hasText: new RegExp(`^row ${n} with bold`) });
    const box = await target.boundingBox();
    await page.mouse.click(box.x + 5, box.y + box.height / 2);
    await page.keyboard.press('End');
    await page.keyboard.type('Z');
    await page.evaluate(() => {
      document.activeElement.blur();
      getSelection().removeAllRanges();
    });
    await scrollTo(page, 150000);
    await settle(page);
    assert.equal(await target.count(), 0, 'the row left with the screen');
    assert.equal(await page.evaluate(() => window.ed.api().undo()), true);
    await scrollTo(page, 40000);
    await settle(page);
    const wraps = 'and more text to wrap '.repeat(n % 9).trimEnd();
    assert.equal(await page.evaluate((i) => window.ed.api().blocks[i].content, n), `row ${n} with **bold** and \`code\` ${wraps}`.trimEnd());
    assert.equal(await target.evaluate((el) => el.innerText), `row ${n} with bold and code ${wraps}`.trimEnd());
    await page.close();
  });

  it('an image growing in a row built above the screen moves nothing on screen, and leaves the estimates of other rows alone', async () => {
    const blocks = Array.from({ length: 600 }, (_, i) => `row ${i} ${'of several words '.repeat(1 + (i % 7))}`);
    blocks[300] = '![](tall.svg)';
    const page = await h.open('');
    // The image answers only when the test says so.
    let release;
    const held = new Promise((r) => (release = r));
    await page.route('**/tall.svg', async (route) => {
      await held;
      await route.fulfill({ contentType: 'image/svg+xml', body: '<svg xmlns="http://www.w3.org/2000/svg" width="300" height="800"></svg>' });
    });
    await page.evaluate((text) => window.ed.load(text), blocks.join('\n\n'));
    await settle(page);
    // Bring the image's row to the top of the screen, then scroll on past it.
    for (let y = 0; y < 60000 && !(await page.locator('img').count()); y += 600) {
      await scrollTo(page, y);
      await settle(page);
    }
    await page.evaluate(() => document.querySelector('img').closest('[data-block-id]').scrollIntoView({ block: 'start' }));
    await settle(page);
    await page.evaluate(() => (document.getElementById('root').scrollTop += 400));
    await settle(page);
    const before = await page.evaluate(() => {
      const root = document.getElementById('root');
      const top = root.getBoundingClientRect().top;
      const imageRow = document.querySelector('img').closest('[data-block-id]');
      const first = [...document.querySelectorAll('.editor__inner > [data-block-id]')].find((el) => el.getBoundingClientRect().bottom > top);
      // Where the first row on screen stands in each frame the image changes size,
      // after the page has answered the change and before the frame paints: this
      // observer was made after the page's, so it is told after it.
      window.firstRow = first;
      window.firstRowTops = [];
      new ResizeObserver(() => window.firstRowTops.push(first.isConnected ? first.getBoundingClientRect().top : null)).observe(
        document.querySelector('img'),
      );
      return {
        imageAbove: imageRow.getBoundingClientRect().bottom <= top,
        top: first.getBoundingClientRect().top,
        column: document.querySelector('.editor__inner').getBoundingClientRect().height,
      };
    });
    assert.ok(before.imageAbove, 'the image row is built above the screen');
    release();
    await page.waitForFunction(() => document.querySelector('img')?.naturalHeight === 800);
    for (let i = 0; i < 8; i++) await frame(page);
    const after = await page.evaluate(() => ({
      tops: window.firstRowTops,
      column: document.querySelector('.editor__inner').getBoundingClientRect().height,
      image: document.querySelector('img').getBoundingClientRect().height,
      firstTop: window.firstRow.isConnected ? window.firstRow.getBoundingClientRect().top : null,
    }));
    assert.equal(after.image, 800);
    assert.ok(after.tops.length >= 1, 'the image was seen growing');
    const moved = [...after.tops, after.firstTop].filter((t) => t === null || Math.abs(t - before.top) >= 1);
    assert.deepEqual(moved, [], `the first row on screen stood at ${before.top} and moved in ${moved.length} of ${after.tops.length} frames`);
    // The column grew by the image and no more: the rows not built are estimated as before.
    const growth = after.column - before.column;
    assert.ok(growth > 700 && growth < 840, `the column grew by ${growth} px for an image of 800`);
    await page.close();
  });

  it('Enter at the end of the last block of a long document adds a row below it and types there', async () => {
    const page = await h.open(longDocument(1200));
    await settle(page);
    await scrollTo(page, 1e7);
    await settle(page);
    const last = page.locator('.editor__inner > .block-row').last().locator('.block').first();
    const box = await last.boundingBox();
    await page.mouse.click(box.x + box.width - 2, box.y + box.height / 2);
    await page.keyboard.press('End');
    await page.keyboard.press('Enter');
    await page.keyboard.type('the new end');
    await settle(page);
    const blocks = await page.evaluate(() => window.ed.api().blocks.map((b) => b.content));
    assert.equal(blocks.length, 1201);
    assert.equal(blocks.at(-1), 'the new end');
    const rows = await builtRows(page);
    assert.ok(rows.at(-1).onScreen, 'the new row on screen');
    await page.close();
  });

  it('a paragraph clicked right after a jump into the middle of 20,000 blocks keeps its row, its place and the focus', async () => {
    // Paragraphs that wrap to one line more every few rows: the first estimates are off by a few pixels a row.
    const md = Array.from({ length: 20000 }, (_, i) =>
      i % 10 === 0 ? `## Heading ${i}` : i % 7 === 0 ? `- item ${i}` : `paragraph ${i} with **bold** and some words that wrap along the line of the column ${'more '.repeat(i % 7)}`,
    ).join('\n\n');
    const page = await h.open(md);
    await settle(page);
    const lost = [];
    // The rows built on arrival are measured in the next frames, which moves the estimates of every row above.
    for (const at of [0.5, 0.35, 0.55, 0.45, 0.65]) {
      const box = await page.evaluate(async (at) => {
        const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
        const root = document.getElementById('root');
        root.scrollTop = 0;
        await frame();
        await frame();
        root.scrollTop = root.scrollHeight * at;
        await frame();
        const inView = [...root.querySelectorAll('p.block')].filter((p) => {
          const r = p.getBoundingClientRect();
          return r.top > 0 && r.bottom < root.clientHeight;
        });
        window.clicked = inView[inView.length >> 1];
        const r = window.clicked.getBoundingClientRect();
        return { x: r.left + 5, y: r.top + r.height / 2 };
      }, at);
      await page.mouse.click(box.x, box.y);
      await settle(page);
      const after = await page.evaluate(() => {
        const el = window.clicked;
        const r = el.getBoundingClientRect();
        return { built: el.isConnected, focused: document.activeElement === el, top: r.top, bottom: r.bottom };
      });
      if (!after.built || !after.focused || after.top > box.y || after.bottom < box.y) lost.push({ at, ...after, clickedAt: box.y });
    }
    assert.deepEqual(lost, [], 'every clicked paragraph still built, focused and on screen where it was clicked');
    await page.close();
  });
});
