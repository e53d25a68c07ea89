// Started with a file, in the real window: the first document the page shows
// is that file, so keys typed the moment anything can take them land in it,
// and a terminal opened at once starts in the file's folder.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { chord, CTRL } from '../window/elements.mjs';
import { Driver, isolatedEnv } from '../window/webdriver.mjs';

const bin = process.env.ORADEL_BIN;
// Big enough that reading it takes a noticeable moment.
const TEXT = Array.from({ length: 300 }, (_, i) => `Paragraph ${i + 1} of the document.`).join('\n\n');

describe('starting with a file in the real window', { skip: !bin || !existsSync(bin) ? `no program at ${bin}` : false, timeout: 120_000 }, () => {
  let home;
  let driver;
  let doc;

  before(async () => {
    home = isolatedEnv();
    mkdirSync(path.join(home.root, 'notes'));
    doc = path.join(home.root, 'notes', 'long.md');
    driver = await Driver.start(home.env);
  });

  after(async () => {
    await driver?.stop();
    home?.cleanup();
  });

  async function start() {
    writeFileSync(doc, TEXT);
    await driver.request('DELETE', `/session/${driver.session}`).catch(() => {});
    await driver.newSession(bin, ['--automation', doc]);
  }

  const editable = () =>
    driver.execute("return !!document.querySelector('.editor [contenteditable=\"true\"], .md-editor__textarea')").catch(() => false);

  it('keys typed into the first editable block land in the file', async () => {
    await start();
    await driver.waitFor(editable, 'something editable', 20000);
    await driver.click('.editor [data-block-id]');
    const block = await driver.execute("return document.querySelector('.editor [data-block-id]').getAttribute('data-block-id')");
    await driver.request('POST', `/session/${driver.session}/actions`, {
      actions: [{ type: 'key', id: 'kb', actions: [...'zq'].flatMap((value) => [{ type: 'keyDown', value }, { type: 'keyUp', value }]) }],
    });
    await driver.waitFor(() => readFileSync(doc, 'utf8').includes('zq'), 'the keys in the file');
    const written = readFileSync(doc, 'utf8');
    assert.equal(written.replace('zq', ''), TEXT);
    // The block that took the keys is still the one shown.
    assert.equal(await driver.execute("return document.querySelector('.editor [data-block-id]').getAttribute('data-block-id')"), block);
  });

  it('a long file builds a screen of rows; scrolled to its end, keys typed into the last paragraph land at the end of the file', async () => {
    await start();
    await driver.waitFor(editable, 'something editable', 20000);
    const rows = await driver.execute("return document.querySelectorAll('.editor__inner > .block-row').length");
    assert.ok(rows < 300, `${rows} of 300 rows built`);
    const last = '.editor__inner > .block-row:last-of-type p.block';
    // Scrolled with the wheel's own scroller, as a person would drag the scroll bar to the bottom.
    await driver.waitFor(
      () =>
        driver.execute(`
          const inner = document.querySelector('.editor__inner');
          let s = inner.parentElement;
          while (s && !/(auto|scroll)/.test(getComputedStyle(s).overflowY)) s = s.parentElement;
          s.scrollTop = s.scrollHeight;
          const p = document.querySelector(${JSON.stringify(last)});
          const r = p && p.getBoundingClientRect();
          return !!p && p.textContent === 'Paragraph 300 of the document.' && r.bottom <= innerHeight && r.top >= 0;`),
      'the last paragraph on screen',
    );
    await driver.click(last);
    await driver.request('POST', `/session/${driver.session}/actions`, {
      actions: [{ type: 'key', id: 'kb', actions: ['\uE010', ...'zq'].flatMap((value) => [{ type: 'keyDown', value }, { type: 'keyUp', value }]) }],
    });
    await driver.waitFor(() => readFileSync(doc, 'utf8').includes('zq'), 'the keys in the file');
    assert.equal(readFileSync(doc, 'utf8'), `${TEXT}zq`);
  });

  it('a terminal opened at once starts in the folder of the file', async () => {
    await start();
    // As soon as the frame listens for its shortcuts.
    await driver.waitFor(() => driver.execute("return !!document.querySelector('.titlebar')").catch(() => false), 'the frame');
    await chord(driver, CTRL, '`');
    const cwd = () => driver.execute("return document.querySelector('.terminal__cwd')?.title ?? null");
    await driver.waitFor(async () => !!(await cwd()), 'the terminal and its folder', 20000);
    assert.equal(await cwd(), path.join(home.root, 'notes'));
  });
});
