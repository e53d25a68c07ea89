// Edits that could not be written meet a change made outside, in the real
// window: a change in other lines is merged without a question; a file that
// turns not UTF-8 cannot take them, so the program asks (a native dialog,
// answered from the keyboard through the X server), keeps the edits or saves
// them elsewhere when told so, and loads the file's text only on the explicit choice.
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
    writeFileSync(locked, 'do not change\n\nsecond');
    driver = await Driver.start(home.env);
    await driver.newSession(bin, ['--automation', locked]);
    const modeButton = 'button[title="Switch to markdown mode (Ctrl+Shift+M)"]';
    await driver.waitFor(() => driver.execute('return !!document.querySelector(arguments[0])', [modeButton]), 'the page');
    await driver.click(modeButton);
    await driver.waitFor(async () => (await shownText()) === 'do not change\n\nsecond', 'the text of the file');
  });

  after(async () => {
    if (locked) makeWritable(locked);
    await driver?.stop();
    home?.cleanup();
  });

  const FAILED = /^Not saved: the file could not be written \((the file is read-only|permission denied)\)$/;
  const failed = async () => FAILED.test((await status()) ?? '');
  const changeOutsideBytes = (bytes) => {
    makeWritable(locked);
    writeFileSync(locked, bytes);
    if (!makeReadOnly(locked)) throw new Error('the file could not be locked again');
  };

  it('merges a change in other lines into the kept edits without a question; unlocked, the next key writes both', async (t) => {
    if (!makeReadOnly(locked)) return t.skip('no immutable flag on this file system');
    await type('.md-editor__textarea', '!');
    await driver.waitFor(failed, 'the failed save');
    changeOutside('changed outside\n\nsecond');
    await driver.waitFor(async () => (await shownText()) === 'changed outside\n\nsecond!', 'the merged text');
    await new Promise((r) => setTimeout(r, 2000));
    assert.equal(answer('Escape'), false, 'asked about a change that merges');
    assert.equal(readFileSync(locked, 'utf8'), 'changed outside\n\nsecond');
    makeWritable(locked);
    await type('.md-editor__textarea', '?');
    await driver.waitFor(() => readFileSync(locked, 'utf8') === 'changed outside\n\nsecond!?', 'both in the file');
    assert.equal(await status(), 'The file changed on disk: its changes were merged with yours');
  });

  it('asks when the file turns not UTF-8 under kept edits; keeping them keeps the text and the failure note', async (t) => {
    if (await shownText() !== 'changed outside\n\nsecond!?') return t.skip('the case before did not run');
    if (!makeReadOnly(locked)) return t.skip('no immutable flag on this file system');
    await type('.md-editor__textarea', '#');
    await driver.waitFor(failed, 'the failed save');
    changeOutsideBytes(Buffer.from('caf\xe9\n', 'latin1'));
    // Escape closes the question: the edits stay.
    await driver.waitFor(() => answer('Escape'), 'the question');
    await driver.waitFor(async () => !answer('Escape'), 'the question to close');
    assert.equal(await shownText(), 'changed outside\n\nsecond!?#');
    assert.ok(await failed());
    // Past the next polls the same change is not asked about again.
    await new Promise((r) => setTimeout(r, 3500));
    assert.equal(answer('Escape'), false, 'asked twice about one change');
    assert.deepEqual(readFileSync(locked), Buffer.from('caf\xe9\n', 'latin1'));
  });

  it('saves the kept edits under another name, and the changed file keeps its bytes', async (t) => {
    if (await shownText() !== 'changed outside\n\nsecond!?#') return t.skip('the case before did not run');
    changeOutsideBytes(Buffer.from('th\xe9ir change', 'latin1'));
    // Save mine as… is two buttons on from the focused Keep mine.
    await driver.waitFor(() => answer('Tab', 'Tab', 'Return'), 'the question');
    const mine = path.join(home.root, 'mine.md');
    await driver.waitFor(() => pressOn('Save', 'm', 'i', 'n', 'e', 'Return'), 'the save dialog');
    await driver.waitFor(() => existsSync(mine) && readFileSync(mine, 'utf8') === 'changed outside\n\nsecond!?#', 'the edits in mine.md');
    await driver.waitFor(async () => (await status()) === null, 'the failure note to go');
    assert.equal(await driver.execute("return document.querySelector('.statusbar__path').textContent"), mine);
    assert.deepEqual(readFileSync(locked), Buffer.from('th\xe9ir change', 'latin1'));
  });

  it("loads the file's text, read-only, only when that is chosen, and writes nothing back", async (t) => {
    if (!existsSync(path.join(home.root, 'mine.md'))) return t.skip('the case before did not run');
    await driver.execute('document.querySelector(".tabbar__tab[title$=\'locked.md\']")?.click()');
    await driver.waitFor(async () => (await shownText()) === 'th\uFFFDir change', 'the locked file again');
    // Opened as it is: shown read-only, nothing to ask about.
    assert.equal(await status(), 'The file is not UTF-8: it is shown read-only and is not changed');
    const after = { bytes: readFileSync(locked), mtimeMs: statSync(locked).mtimeMs };
    await type('.md-editor__textarea', 'x');
    await new Promise((r) => setTimeout(r, 2000));
    assert.deepEqual({ bytes: readFileSync(locked), mtimeMs: statSync(locked).mtimeMs }, after);
  });
});
