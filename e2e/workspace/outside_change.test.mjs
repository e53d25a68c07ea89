// Edits that could not be written meet a change made outside, in the real
// window: the program asks (a native dialog, answered from the keyboard
// through the X server), keeps the edits or saves them elsewhere when told so,
// and loads the file's text only on the explicit choice.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { Driver, isolatedEnv } from '../window/webdriver.mjs';
import { makeReadOnly, makeWritable } from './lockedFile.mjs';

const bin = process.env.ORADEL_BIN;
const pressKeys = process.env.ORADEL_BUILD && path.join(process.env.ORADEL_BUILD, 'oradel_press_keys');
const skip = !bin || !existsSync(bin) ? `no program at ${bin}` : !existsSync(pressKeys) ? 'no key tool built' : false;
const QUESTION = 'File changed on disk';

describe('an outside change to a file whose edits could not be written', { skip, timeout: 120_000 }, () => {
  let home;
  let driver;
  let locked;

  const find = async (css) => Object.values(await driver.request('POST', `/session/${driver.session}/element`, { using: 'css selector', value: css }))[0];
  const type = async (css, text) => driver.request('POST', `/session/${driver.session}/element/${await find(css)}/value`, { text });
  const shownText = () => driver.execute("return document.querySelector('.md-editor__textarea')?.value ?? null");
  const status = () => driver.execute("return document.querySelector('.statusbar__status')?.textContent ?? null");
  // Presses the keys on the dialog once it is shown; false while it is not.
  const pressOn = (title, ...keys) => spawnSync(pressKeys, [String(driver.programPid()), '--title', title, ...keys], { env: home.env }).status === 0;
  const answer = (...keys) => pressOn(QUESTION, ...keys);
  const changeOutside = (text) => {
    makeWritable(locked);
    writeFileSync(locked, text);
    if (!makeReadOnly(locked)) throw new Error('the file could not be locked again');
  };

  before(async () => {
    home = isolatedEnv();
    locked = path.join(home.root, 'locked.md');
    writeFileSync(locked, 'do not change\n');
    driver = await Driver.start(home.env);
    await driver.newSession(bin, ['--automation', locked]);
    const modeButton = 'button[title="Switch to markdown mode (Ctrl+Shift+M)"]';
    await driver.waitFor(() => driver.execute('return !!document.querySelector(arguments[0])', [modeButton]), 'the page');
    await driver.click(modeButton);
    await driver.waitFor(async () => (await shownText()) === 'do not change\n', 'the text of the file');
  });

  after(async () => {
    if (locked) makeWritable(locked);
    await driver?.stop();
    home?.cleanup();
  });

  it('asks instead of replacing the kept edits; keeping them keeps the text and the failure note', async (t) => {
    if (!makeReadOnly(locked)) return t.skip('no immutable flag on this file system');
    await type('.md-editor__textarea', '!');
    await driver.waitFor(async () => (await status()) === 'Not saved: the file could not be written', 'the failed save');
    changeOutside('changed outside\n');
    // Escape closes the question: the edits stay.
    await driver.waitFor(() => answer('Escape'), 'the question');
    await driver.waitFor(async () => !answer('Escape'), 'the question to close');
    assert.equal(await shownText(), 'do not change\n!');
    assert.equal(await status(), 'Not saved: the file could not be written');
    assert.equal(readFileSync(locked, 'utf8'), 'changed outside\n');
    // Past the next polls the same change is not asked about again.
    await new Promise((r) => setTimeout(r, 3500));
    assert.equal(answer('Escape'), false, 'asked twice about one change');
    assert.equal(await shownText(), 'do not change\n!');
  });

  it("loads the file's text only when that is chosen, and writes nothing back", async (t) => {
    if (await status() === null) return t.skip('the first case did not run');
    changeOutside('second change\n');
    // Keep mine, the safe button, has the focus; the file's version is the one beside it.
    await driver.waitFor(() => answer('Tab', 'space'), 'the question');
    await driver.waitFor(async () => (await shownText()) === 'second change\n', 'the loaded text');
    assert.equal(await status(), null);
    const after = { bytes: readFileSync(locked, 'utf8'), mtimeMs: statSync(locked).mtimeMs };
    await new Promise((r) => setTimeout(r, 2000));
    assert.deepEqual({ bytes: readFileSync(locked, 'utf8'), mtimeMs: statSync(locked).mtimeMs }, after);
    assert.equal(after.bytes, 'second change\n');
  });

  it('saves the kept edits under another name, and the changed file keeps its text', async (t) => {
    if (await shownText() !== 'second change\n') return t.skip('the case before did not run');
    await type('.md-editor__textarea', '?');
    await driver.waitFor(async () => (await status()) === 'Not saved: the file could not be written', 'the failed save');
    changeOutside('third change\n');
    // Save mine as… is two buttons on from the focused Keep mine.
    await driver.waitFor(() => answer('Tab', 'Tab', 'Return'), 'the question');
    // The save dialog offers the document's name, its stem selected.
    const mine = path.join(home.root, 'mine.md');
    await driver.waitFor(() => pressOn('Save', 'm', 'i', 'n', 'e', 'Return'), 'the save dialog');
    await driver.waitFor(() => existsSync(mine) && readFileSync(mine, 'utf8') === 'second change\n?', 'the edits in mine.md');
    await driver.waitFor(async () => (await status()) === null, 'the failure note to go');
    assert.equal(await driver.execute("return document.querySelector('.statusbar__path').textContent"), mine);
    assert.equal(await shownText(), 'second change\n?');
    assert.equal(readFileSync(locked, 'utf8'), 'third change\n');
  });
});
