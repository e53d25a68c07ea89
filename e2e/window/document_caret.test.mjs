// Moving through the whole document from the keyboard and the mouse in the
// real window, across blocks that are separate editables and rows that are
// not built: Ctrl+Home and Ctrl+End, and the popup over a selection on the
// first line.
import assert from 'node:assert/strict';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { CTRL, chord, clickAt } from './elements.mjs';
import { Driver, isolatedEnv } from './webdriver.mjs';

const bin = process.env.ORADEL_BIN;
const HOME = '\uE011';
const END = '\uE010';
const COUNT = 300;
const DOC = Array.from({ length: COUNT }, (_, i) => `Paragraph number ${i + 1} of the long document`).join('\n\n');

async function type(driver, text) {
  const actions = [];
  for (const ch of text) actions.push({ type: 'keyDown', value: ch }, { type: 'keyUp', value: ch });
  await driver.request('POST', `/session/${driver.session}/actions`, { actions: [{ type: 'key', id: 'kb', actions }] });
  await driver.request('DELETE', `/session/${driver.session}/actions`);
}

// The focused block's row id, whether it is on screen, and the caret's offset in its text.
const caretState = (driver) =>
  driver.execute(`
    const el = document.activeElement;
    const row = el?.closest('[data-block-id]');
    const sel = document.getSelection();
    if (!row || !sel.rangeCount) return null;
    const r = document.createRange();
    r.selectNodeContents(el);
    r.setEnd(sel.focusNode, sel.focusOffset);
    const box = el.getBoundingClientRect();
    return { text: el.textContent, offset: r.toString().length, onScreen: box.bottom > 0 && box.top < window.innerHeight };`);

describe('the caret across the whole document in the real window', { skip: !bin || !existsSync(bin) ? `no program at ${bin}` : false }, () => {
  let home;
  let driver;
  let file;

  before(async () => {
    home = isolatedEnv();
    file = path.join(home.root, 'long.md');
    writeFileSync(file, DOC);
    driver = await Driver.start(home.env);
    await driver.newSession(bin, ['--automation', file]);
    await driver.request('POST', `/session/${driver.session}/window/rect`, { width: 1200, height: 800 });
    await driver.waitFor(async () => (await driver.execute(`return document.querySelectorAll('.editor .block').length`)) > 3, 'the document');
  });

  after(async () => {
    await driver?.stop();
    home?.cleanup();
  });

  it('Ctrl+End goes to the end of the last block and Ctrl+Home to the start of the first, each on screen', async () => {
    await driver.click('.editor .block');
    const last = `Paragraph number ${COUNT} of the long document`;
    const first = 'Paragraph number 1 of the long document';
    for (const [key, text, offset] of [[END, last, last.length], [HOME, first, 0]]) {
      await chord(driver, CTRL, key);
      const state = await driver.waitFor(async () => {
        const s = await caretState(driver);
        return s && s.text === text ? s : null;
      }, `the caret in "${text}"`);
      assert.deepEqual(state, { text, offset, onScreen: true });
    }
    await chord(driver, CTRL, END);
    await driver.waitFor(async () => (await caretState(driver))?.text === last, 'the caret back in the last block');
    await type(driver, '!');
    await driver.waitFor(() => readFileSync(file, 'utf8').endsWith(`${last}!`), 'the key typed at the document end');
  });

  it('the selection popup stands below a selection on the first line under the tab bar, where there is no room above', async () => {
    const onScreen = await driver.execute(`
      const b = [...document.querySelectorAll('.editor .block')].map((e) => e.getBoundingClientRect()).find((r) => r.top > 100 && r.bottom < window.innerHeight);
      return { x: Math.round(b.left + 20), y: Math.round(b.top + b.height / 2) };`);
    await clickAt(driver, onScreen);
    await chord(driver, CTRL, HOME);
    await driver.waitFor(async () => (await caretState(driver))?.offset === 0, 'the caret at the start');
    // The tenth block scrolled up to just below the tab bar, then its second word.
    const word = await driver.waitFor(
      () =>
        driver.execute(`
          const block = [...document.querySelectorAll('.editor .block')].find((b) => b.textContent.startsWith('Paragraph number 10 '));
          if (!block) return null;
          const tabs = document.querySelector('.tabbar').getBoundingClientRect();
          let scroller = block.parentElement;
          while (!['auto', 'scroll'].includes(getComputedStyle(scroller).overflowY)) scroller = scroller.parentElement;
          const off = block.getBoundingClientRect().top - tabs.bottom;
          if (off < 2 || off > 8) {
            scroller.scrollTop += off - 4;
            return null;
          }
          const node = block.firstChild;
          const r = document.createRange();
          r.setStart(node, 10);
          r.setEnd(node, 16);
          const b = r.getBoundingClientRect();
          return { x: Math.round(b.left + b.width / 2), y: Math.round(b.top + b.height / 2) };`),
      'the block under the tab bar',
    );
    await clickAt(driver, word, 2);
    const placed = await driver.waitFor(
      () =>
        driver.execute(`
          const popup = document.querySelector('.selection-popup');
          const sel = document.getSelection();
          if (!popup || !sel.rangeCount || sel.isCollapsed) return null;
          const box = sel.getRangeAt(0).getBoundingClientRect();
          const p = popup.getBoundingClientRect();
          const tabs = document.querySelector('.tabbar').getBoundingClientRect();
          return { text: sel.toString(), covers: p.bottom > box.top && p.top < box.bottom, overTabs: p.top < tabs.bottom, below: p.top >= box.bottom };`),
      'the popup',
    );
    assert.deepEqual(placed, { text: 'number', covers: false, overTabs: false, below: true });
  });
});
