// The caret across an outside change of the open file, in the real window:
// the reload keeps it in the block it was in, and what is typed next goes
// into the reloaded text, never the text the reload replaced.
import assert from 'node:assert/strict';
import { existsSync, readFileSync, renameSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { shownBlocks } from './elements.mjs';
import { Driver, isolatedEnv } from './webdriver.mjs';

const bin = process.env.ORADEL_BIN;
const END = '\uE010';

async function keys(driver, text) {
  const actions = [];
  for (const ch of text) actions.push({ type: 'keyDown', value: ch }, { type: 'keyUp', value: ch });
  await driver.request('POST', `/session/${driver.session}/actions`, { actions: [{ type: 'key', id: 'kb', actions }] });
  await driver.request('DELETE', `/session/${driver.session}/actions`);
}

// Another program's save: a temporary file renamed over the document.
function replaceOutside(file, text) {
  const temp = `${file}.tmp`;
  writeFileSync(temp, text);
  renameSync(temp, file);
}


describe('the caret across a reload in the real window', { skip: !bin || !existsSync(bin) ? `no program at ${bin}` : false }, () => {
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

  const open = async (name, text, count) => {
    const file = path.join(home.root, name);
    writeFileSync(file, text);
    if (driver.session) await driver.request('DELETE', `/session/${driver.session}`);
    await driver.newSession(bin, ['--automation', file]);
    await driver.waitFor(async () => (await shownBlocks(driver)).length === count, 'the document');
    return file;
  };

  const clickEndOf = async (index) => {
    const blocks = await driver.request('POST', `/session/${driver.session}/elements`, { using: 'css selector', value: '.editor .block' });
    await driver.request('POST', `/session/${driver.session}/element/${Object.values(blocks[index])[0]}/click`, {});
    await driver.request('POST', `/session/${driver.session}/actions`, {
      actions: [{ type: 'key', id: 'kb', actions: [{ type: 'keyDown', value: END }, { type: 'keyUp', value: END }] }],
    });
    await driver.request('DELETE', `/session/${driver.session}/actions`);
  };

  // [what the outside program writes, the block clicked, what is typed, the file expected]
  const cases = [
    ['a longer text', 'First one\n\nSecond one\n\nThird one', 1, 'First\n\nChanged\n\nThird', '!', 'First\n\nChanged!\n\nThird'],
    ['a shorter document', 'First one\n\nSecond one\n\nThird one', 2, 'Only one block here', 'Z', 'Only one Zblock here'],
  ];
  for (const [label, before, index, outside, typed, expected] of cases) {
    it(`typing after ${label} arrives goes into the reloaded block at the same place`, async () => {
      const file = await open(`reload-${index}.md`, before, 3);
      await clickEndOf(index);
      // The caret's offset in the old block, clamped in the new one.
      replaceOutside(file, outside);
      await driver.waitFor(async () => (await shownBlocks(driver)).join('\n\n') === outside, 'the reloaded document');
      await keys(driver, typed);
      await driver.waitFor(() => readFileSync(file, 'utf8') === expected, 'the typed text in the file');
    });
  }

  it('a file restored to the text first read shows that text, and the next key keeps it', async () => {
    const original = 'Intro\n\nKeep this line';
    const file = await open('restore.md', original, 2);
    await clickEndOf(1);
    await keys(driver, ' EDITED');
    await driver.waitFor(() => readFileSync(file, 'utf8') === 'Intro\n\nKeep this line EDITED', 'the edit written');
    // The page takes its write's time just after it; a file put in place
    // within that moment would pass for the page's own.
    await new Promise((r) => setTimeout(r, 500));
    replaceOutside(file, original);
    await driver.waitFor(async () => (await shownBlocks(driver))[1] === 'Keep this line', 'the restored text on screen');
    await keys(driver, '.');
    await driver.waitFor(() => readFileSync(file, 'utf8') !== original, 'the next key written');
    assert.equal(readFileSync(file, 'utf8'), 'Intro\n\nKeep this line.');
  });
});
