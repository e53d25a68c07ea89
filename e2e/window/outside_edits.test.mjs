// Another program writes the open file while the user types, in the real
// window: every typed character and every outside change is in the file
// afterwards. And files that are not UTF-8, or not text, clicked in the sidebar.
import assert from 'node:assert/strict';
import { existsSync, readFileSync, renameSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { shownBlocks } from './elements.mjs';
import { Driver, isolatedEnv } from './webdriver.mjs';

const bin = process.env.ORADEL_BIN;
const END = '\uE010';
const ROUNDS = 20;
const KEYS = 'abcdefghijklmnopqrstuvwxyz';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function press(driver, value) {
  await driver.request('POST', `/session/${driver.session}/actions`, {
    actions: [{ type: 'key', id: 'kb', actions: [{ type: 'keyDown', value }, { type: 'keyUp', value }] }],
  });
  await driver.request('DELETE', `/session/${driver.session}/actions`);
}

// Reads the file and writes it back with its first line changed: in place, or by rename.
function writeFirstLine(file, line, byRename) {
  const text = readFileSync(file, 'utf8').replace(/^[^\n]*/, line);
  if (!byRename) return writeFileSync(file, text);
  writeFileSync(`${file}.tmp`, text);
  renameSync(`${file}.tmp`, file);
}

const status = (driver) => driver.execute("return document.querySelector('.statusbar__status')?.textContent ?? null");

describe('another program writing the open file while keys go in', { skip: !bin || !existsSync(bin) ? `no program at ${bin}` : false, timeout: 240_000 }, () => {
  let home;
  let driver;

  before(async () => {
    home = isolatedEnv();
    driver = await Driver.start(home.env);
  });

  after(async () => {
    await driver?.stop();
    home?.cleanup();
  });

  it(`keeps every typed character and every outside change, ${ROUNDS} rounds`, async () => {
    const file = path.join(home.root, 'typing.md');
    writeFileSync(file, 'Top line 0\n\nMiddle paragraph.\n\nLast paragraph for typing:');
    await driver.newSession(bin, ['--automation', file]);
    await driver.waitFor(async () => (await shownBlocks(driver)).length === 3, 'the document');
    const blocks = await driver.request('POST', `/session/${driver.session}/elements`, { using: 'css selector', value: '.editor .block' });
    await driver.request('POST', `/session/${driver.session}/element/${Object.values(blocks[2])[0]}/click`, {});
    await press(driver, END);
    let typed = '';
    for (let round = 1; round <= ROUNDS; round++) {
      const outsideAt = round % 4;
      for (let k = 0; k < 4; k++) {
        if (k === outsideAt) writeFirstLine(file, `Top line ${round}`, round % 2 === 0);
        const key = KEYS[(round * 4 + k) % KEYS.length];
        typed += key;
        await press(driver, key);
        await sleep(100 + ((round * 7 + k * 13) % 4) * 100);
      }
      const expected = `Top line ${round}\n\nMiddle paragraph.\n\nLast paragraph for typing:${typed}`;
      try {
        await driver.waitFor(() => readFileSync(file, 'utf8') === expected, `round ${round} in the file`, 8000);
      } catch (e) {
        assert.deepEqual({ file: readFileSync(file, 'utf8'), shown: await shownBlocks(driver) }, { file: expected }, e.message);
      }
    }
    assert.deepEqual(await shownBlocks(driver), [`Top line ${ROUNDS}`, 'Middle paragraph.', `Last paragraph for typing:${typed}`]);
  });
});

describe('files that are not UTF-8 or not text, clicked in the sidebar', { skip: !bin || !existsSync(bin) ? `no program at ${bin}` : false, timeout: 120_000 }, () => {
  let home;
  let driver;
  const latin1 = Buffer.from('caf\xe9 au lait\n', 'latin1');
  const blob = Buffer.from([0x89, 0x00, 0x01, 0x02, 0x41, 0x00, 0x0a]);

  before(async () => {
    home = isolatedEnv();
    writeFileSync(path.join(home.root, 'a.md'), 'first document\n');
    writeFileSync(path.join(home.root, 'latin1.md'), latin1);
    writeFileSync(path.join(home.root, 'blob.md'), blob);
    driver = await Driver.start(home.env);
    await driver.newSession(bin, ['--automation', path.join(home.root, 'a.md')]);
    await driver.waitFor(async () => (await shownBlocks(driver)).join() === 'first document', 'the document');
  });

  after(async () => {
    await driver?.stop();
    home?.cleanup();
  });

  // What names the open document: the active tab, the title, the editor's text.
  const shown = () =>
    driver.execute(`return {
      tabs: [...document.querySelectorAll('.tabbar__tab')].map((t) => t.title),
      active: document.querySelector('.tabbar__tab--active')?.title ?? null,
      title: document.querySelector('.document-title')?.value ?? null,
      text: [...document.querySelectorAll('.editor .block')].map((b) => b.textContent).join('\\n'),
    }`);
  const clickInSidebar = async (name) => {
    const clicked = await driver.execute(
      `const entry = [...document.querySelectorAll('.sidebar__name')].find((e) => e.textContent === arguments[0]);
      entry?.click();
      return !!entry;`,
      [name],
    );
    if (!clicked) throw new Error(`${name} is not in the sidebar`);
  };

  it('a binary file is refused with a note: no tab, the document stays', async () => {
    await driver.waitFor(() => driver.execute("return document.querySelectorAll('.sidebar__item').length >= 3"), 'the sidebar');
    const before = await shown();
    await clickInSidebar('blob.md');
    await driver.waitFor(async () => (await status(driver)) === 'Not opened: blob.md is not a text file', 'the note');
    assert.deepEqual(await shown(), before);
    assert.equal(before.title, 'a');
    assert.deepEqual(readFileSync(path.join(home.root, 'blob.md')), blob);
  });

  it('a Latin-1 file opens read-only: tab, title and editor name it, typing never changes it', async () => {
    const file = path.join(home.root, 'latin1.md');
    await clickInSidebar('latin1.md');
    await driver.waitFor(async () => (await shown()).title === 'latin1', 'the file');
    const now = await shown();
    assert.equal(now.active, file);
    assert.equal(now.text, 'caf\uFFFD au lait');
    assert.equal(await status(driver), 'The file is not UTF-8: it is shown read-only and is not changed');
    const blocks = await driver.request('POST', `/session/${driver.session}/elements`, { using: 'css selector', value: '.editor .block' });
    await driver.request('POST', `/session/${driver.session}/element/${Object.values(blocks[0])[0]}/click`, {});
    await press(driver, 'x');
    await sleep(1000);
    assert.deepEqual(readFileSync(file), latin1);
    assert.equal(readFileSync(path.join(home.root, 'a.md'), 'utf8'), 'first document\n');
  });
});
