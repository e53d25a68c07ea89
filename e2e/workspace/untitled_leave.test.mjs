// A document that was never saved, in the real window: closing the window,
// Ctrl+N, a sidebar click and a restart ask before its text goes, the native
// question is answered with the keyboard, and the close hand-shake's time
// limit never cuts the question short.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { chord, CTRL, element } from '../window/elements.mjs';
import { Driver, isolatedEnv } from '../window/webdriver.mjs';

const bin = process.env.ORADEL_BIN;
const tool = (name) => process.env.ORADEL_BUILD && path.join(process.env.ORADEL_BUILD, name);
const closeTool = tool('oradel_close_window');
const keysTool = tool('oradel_press_keys');
const skip = !bin || !existsSync(bin) ? `no program at ${bin}` : ![closeTool, keysTool].every(existsSync) ? 'no X tools built' : false;

const QUESTION = 'Save the new document?';
// The buttons from left to right: Cancel (focused, the default), Discard, Save…
const CANCEL = ['Return'];
const DISCARD = ['Tab', 'Return'];
const SAVE = ['Tab', 'Tab', 'Return'];

describe('leaving a never-saved document in the real window', { skip, timeout: 240_000 }, () => {
  let home;
  let driver;
  let pid;
  const file = (name) => path.join(home.root, name);
  const markdownFiles = () => readdirSync(home.root).filter((n) => n.endsWith('.md')).sort();
  const alive = () => existsSync(`/proc/${pid}`) && readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1][0] !== 'Z';
  const editorText = () => driver.execute("return document.querySelector('.editor .block')?.textContent ?? null");
  const path_ = () => driver.execute("return document.querySelector('.statusbar__path')?.textContent ?? null");
  const locks = () => {
    const dir = path.join(home.root, '.claude', 'ide');
    return existsSync(dir) ? readdirSync(dir).filter((n) => n.endsWith('.lock')) : [];
  };

  // Keys through the X server to the program's window with that title, once it is on screen.
  const pressOn = (title, keys, what = `the window "${title}"`) =>
    driver.waitFor(() => spawnSync(keysTool, [String(pid), '--title', title, ...keys], { env: home.env }).status === 0, what);

  async function startProgram(args = []) {
    await driver.newSession(bin, ['--automation', ...args]);
    pid = driver.programPid();
    await driver.waitFor(async () => (await driver.title()) === 'Oradel', 'the page');
    await driver.waitFor(() => driver.execute("return !!document.querySelector('.editor [data-block-id]')"), 'the editor');
  }

  // Forgets the last session's files and starts the page again, untitled.
  async function startUntitled() {
    // Cleared as the old page goes, after anything it still had to store; on a
    // busy machine the new page has once still read the old file's place, so
    // the page is cleared and reloaded again until it starts untitled.
    const reload = () =>
      driver
        .execute(
          "window.__before = true; addEventListener('pagehide', () => localStorage.clear()); setTimeout(() => location.reload(), 0)",
        )
        .catch(() => {});
    const fresh = async () => {
      try {
        return await driver.execute(
          "return !window.__before && !!document.querySelector('.editor [data-block-id]') && document.querySelector('.statusbar__path').textContent === 'not saved'",
        );
      } catch {
        return false;
      }
    };
    await driver.waitFor(async () => {
      await reload();
      return driver.waitFor(fresh, 'an untitled start', 10000).then(
        () => true,
        () => false,
      );
    }, 'an untitled start', 60000);
  }

  async function typeUntitled(text) {
    await driver.click('.editor .block');
    await driver.request('POST', `/session/${driver.session}/element/${await element(driver, '.editor .block')}/value`, { text });
    await driver.waitFor(async () => (await editorText()) === text, 'the typed text');
  }

  async function waitForEnd() {
    await driver.waitFor(() => !alive(), 'the program to end');
    await driver.request('DELETE', `/session/${driver.session}`).catch(() => {});
  }

  before(async () => {
    home = isolatedEnv();
    writeFileSync(file('other.md'), 'other text\n');
    driver = await Driver.start(home.env);
  });

  after(async () => {
    await driver?.stop();
    home?.cleanup();
  });

  it('closing asks; the question outlives the time limit; Cancel stays, Discard ends without a file', async () => {
    await startProgram();
    assert.equal(await path_(), 'not saved');
    await typeUntitled('my words');
    execFileSync(closeTool, [String(pid)], { env: home.env });
    await pressOn(QUESTION, [], 'the question');
    // Well past the hand-shake's two seconds.
    await new Promise((r) => setTimeout(r, 3000));
    assert.ok(alive(), 'the window waits for the answer');
    await pressOn(QUESTION, CANCEL);
    await new Promise((r) => setTimeout(r, 1000));
    assert.ok(alive());
    assert.equal(await editorText(), 'my words');

    execFileSync(closeTool, [String(pid)], { env: home.env });
    await pressOn(QUESTION, DISCARD);
    await waitForEnd();
    assert.deepEqual(markdownFiles(), ['other.md']);
  });

  it('an empty untitled document closes without a question', async () => {
    await startProgram();
    execFileSync(closeTool, [String(pid)], { env: home.env });
    await waitForEnd();
  });

  it('Ctrl+N asks; Save… writes the text through the save dialog, then makes the new file', async () => {
    await startProgram();
    await typeUntitled('keep me');
    await chord(driver, CTRL, 'n');
    await pressOn(QUESTION, SAVE);
    await pressOn('Save', ['Control+a', `text:${file('kept.md')}`, 'Return'], 'the save dialog');
    await driver.waitFor(() => existsSync(file('kept.md')) && readFileSync(file('kept.md'), 'utf8') === 'keep me', 'the saved text');
    await driver.waitFor(async () => (await path_()) === file('untitled.md'), 'the new file');
    assert.equal(readFileSync(file('untitled.md'), 'utf8'), '');
    execFileSync(closeTool, [String(pid)], { env: home.env });
    await waitForEnd();
  });

  it('a sidebar click asks; Cancel keeps the text, Discard opens the file', async () => {
    // The last session's file would come back; this one starts untitled.
    await driver.newSession(bin, ['--automation']);
    pid = driver.programPid();
    await driver.waitFor(async () => (await driver.title()) === 'Oradel', 'the page');
    await startUntitled();
    await typeUntitled('draft');
    const sidebarItem = `.sidebar__item[title="${file('other.md')}"]`;
    await driver.waitFor(() => driver.execute(`return !!document.querySelector('${sidebarItem}')`), 'the listing');
    await driver.click(sidebarItem);
    await pressOn(QUESTION, CANCEL);
    await new Promise((r) => setTimeout(r, 500));
    assert.equal(await editorText(), 'draft');
    assert.equal(await path_(), 'not saved');
    await driver.click(sidebarItem);
    await pressOn(QUESTION, DISCARD);
    await driver.waitFor(async () => (await editorText()) === 'other text', 'the opened file');
  });

  it('a restart asks like closing: Cancel keeps the program, Discard restarts it', async () => {
    await startUntitled();
    await typeUntitled('before the update');
    const before = locks();
    assert.equal(before.length, 1);
    const restart = () =>
      driver.execute(
        "window.__restarted = 'pending'; window.__ORADEL__.invoke('plugin:process|restart').then((r) => (window.__restarted = r)); return null",
      );
    await restart();
    await pressOn(QUESTION, CANCEL);
    await driver.waitFor(async () => (await driver.execute('return window.__restarted')) === false, 'the declined restart');
    assert.ok(alive());
    assert.deepEqual(locks(), before);
    assert.equal(await editorText(), 'before the update');

    await restart();
    await pressOn(QUESTION, DISCARD);
    // The restarted program has an agent endpoint of its own.
    await driver.waitFor(() => locks().length === 1 && locks()[0] !== before[0], 'the restarted program');
    assert.ok(alive());
    await driver.request('DELETE', `/session/${driver.session}`).catch(() => {});
    // Without a driver of its own the restarted program shows no window: end it by its id.
    process.kill(pid, 'SIGTERM');
    await driver.waitFor(() => !alive(), 'the restarted program to end');
  });
});
