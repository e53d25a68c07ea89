// A jump into the middle of a long document in the real window: the rows
// built on arrival are measured in the next frames, which changes the
// estimates of every row above them; a paragraph clicked then keeps its row,
// its place on screen and the focus.
import assert from 'node:assert/strict';
import { existsSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { clickAt } from './elements.mjs';
import { Driver, isolatedEnv } from './webdriver.mjs';

const bin = process.env.ORADEL_BIN;
// Paragraphs that wrap to one line more every few rows: the first estimates are off by a few pixels a row.
const DOC = Array.from({ length: 20000 }, (_, i) =>
  i % 10 === 0 ? `## Heading ${i}` : i % 7 === 0 ? `- item ${i}` : `paragraph ${i} with **bold** and some words that wrap along the line of the column ${'more '.repeat(i % 7)}`,
).join('\n\n');

describe('a jump into a long document in the real window', { skip: !bin || !existsSync(bin) ? `no program at ${bin}` : false }, () => {
  let home;
  let driver;

  before(async () => {
    home = isolatedEnv();
    const file = path.join(home.root, 'long.md');
    writeFileSync(file, DOC);
    driver = await Driver.start(home.env);
    await driver.newSession(bin, ['--automation', file]);
    await driver.request('POST', `/session/${driver.session}/window/rect`, { width: 1200, height: 800 });
    await driver.waitFor(async () => (await driver.execute(`return document.querySelectorAll('.editor p.block').length`)) > 3, 'the document');
  });

  after(async () => {
    await driver?.stop();
    home?.cleanup();
  });

  it('a paragraph clicked right after a jump into the middle keeps its row, its place and the focus', async () => {
    const lost = [];
    for (const at of [0.5, 0.35, 0.55, 0.45, 0.65]) {
      const point = await driver.executeAsync(
        `const done = arguments[arguments.length - 1];
         (async (at) => {
           const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
           let root = document.querySelector('.editor');
           while (!['auto', 'scroll'].includes(getComputedStyle(root).overflowY)) root = root.parentElement;
           root.scrollTop = 0;
           await frame();
           await frame();
           root.scrollTop = root.scrollHeight * at;
           await frame();
           const screen = root.getBoundingClientRect();
           const inView = [...root.querySelectorAll('p.block')].filter((p) => {
             const r = p.getBoundingClientRect();
             return r.top > screen.top && r.bottom < screen.bottom;
           });
           window.clicked = inView[inView.length >> 1];
           const r = window.clicked.getBoundingClientRect();
           return { x: Math.round(r.left + 5), y: Math.round(r.top + r.height / 2) };
         })(arguments[0]).then(done, (e) => done({ error: String(e) }));`,
        [at],
      );
      assert.equal(point.error, undefined);
      await clickAt(driver, point);
      const after = await driver.executeAsync(
        `const done = arguments[arguments.length - 1];
         (async () => {
           for (let i = 0; i < 4; i++) await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
           const el = window.clicked;
           const r = el.getBoundingClientRect();
           return { built: el.isConnected, focused: document.activeElement === el, top: r.top, bottom: r.bottom };
         })().then(done);`,
      );
      if (!after.built || !after.focused || after.top > point.y || after.bottom < point.y) lost.push({ at, ...after, clickedAt: point.y });
    }
    assert.deepEqual(lost, [], 'every clicked paragraph still built, focused and on screen where it was clicked');
  });
});
