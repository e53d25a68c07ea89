// The block editor in the real window: open a file, see its blocks, edit one, save.
import assert from 'node:assert/strict';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { Driver, isolatedEnv } from './webdriver.mjs';

const bin = process.env.ORADEL_BIN;
const SEED = '# Notes **bold**\n\n* item one\n\n* item two\n\n| a | b |\n| :--- | :--- |\n| **c** | d |';

// Real key events through the WebDriver actions of the session.
async function keys(driver, sequence) {
  const actions = [];
  for (const k of sequence) {
    if (typeof k === 'string') for (const ch of k) actions.push({ type: 'keyDown', value: ch }, { type: 'keyUp', value: ch });
    else actions.push(...k);
  }
  await driver.request('POST', `/session/${driver.session}/actions`, { actions: [{ type: 'key', id: 'kb', actions }] });
  await driver.request('DELETE', `/session/${driver.session}/actions`);
}
const END = '\uE010';
const CONTROL = '\uE009';
const chord = (mod, key) => [{ type: 'keyDown', value: mod }, { type: 'keyDown', value: key }, { type: 'keyUp', value: key }, { type: 'keyUp', value: mod }];
const press = (key) => [{ type: 'keyDown', value: key }, { type: 'keyUp', value: key }];

describe('the block editor in the real window', { skip: !bin || !existsSync(bin) ? `no program at ${bin}` : false }, () => {
  let home;
  let driver;
  let file;

  before(async () => {
    home = isolatedEnv();
    file = path.join(home.root, 'notes.md');
    writeFileSync(file, SEED);
    driver = await Driver.start(home.env);
    await driver.newSession(bin, ['--automation', file]);
  });

  after(async () => {
    await driver?.stop();
    home?.cleanup();
  });

  it('shows the file as blocks', async () => {
    await driver.waitFor(async () => (await driver.execute("return document.querySelectorAll('.editor .block').length")) === 4, 'four blocks');
    const shown = await driver.execute(`return [...document.querySelectorAll('.editor .block')].map((b) => b.tagName + ' ' + b.className)`);
    assert.deepEqual(shown, ['H1 block block--h1', 'DIV block block--ul', 'DIV block block--ul', 'DIV block block--table']);
    assert.equal(await driver.execute("return document.querySelector('.editor h1.block strong')?.textContent"), 'bold');
    assert.equal(await driver.execute("return document.querySelectorAll('.editor .block__table tbody td strong').length"), 1);
  });

  it('an edited block keeps its markup and saves the file', async () => {
    await driver.click('.editor h1.block');
    await keys(driver, [press(END), ' more']);
    await driver.waitFor(
      async () => (await driver.execute("return document.querySelector('.editor h1.block').textContent")) === 'Notes **bold** more',
      'the typed text in the heading',
    );
    await keys(driver, [chord(CONTROL, 's')]);
    const expected = SEED.replace('# Notes **bold**', '# Notes **bold** more');
    await driver.waitFor(() => readFileSync(file, 'utf8') === expected, `the saved file, now ${JSON.stringify(readFileSync(file, 'utf8'))}`);
    assert.equal(readFileSync(file, 'utf8'), expected);
  });
});
