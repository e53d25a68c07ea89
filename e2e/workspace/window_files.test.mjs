// The workspace in the real window, on real files in a temporary home: what
// is only looked at stays untouched, edits reach the disk, an outside change
// is read and not written back, a failed save shows and keeps the edit,
// closing right after typing keeps the text, and a restart brings the tabs back.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync, statSync, utimesSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { Driver, hasEnded, isolatedEnv } from '../window/webdriver.mjs';
import { makeReadOnly, makeWritable } from './lockedFile.mjs';

const bin = process.env.ORADEL_BIN;
const closeTool = process.env.ORADEL_BUILD && path.join(process.env.ORADEL_BUILD, 'oradel_close_window');
const skip = !bin || !existsSync(bin) ? `no program at ${bin}` : !existsSync(closeTool) ? 'no close tool built' : false;

const snapshot = (file) => ({ bytes: readFileSync(file, 'latin1'), mtimeMs: statSync(file).mtimeMs });

describe('files in the real window', { skip, timeout: 240_000 }, () => {
  let home;
  let driver;
  const file = (name) => path.join(home.root, name);
  const readOnly = () => file('locked.md');

  const find = async (css) => Object.values(await driver.request('POST', `/session/${driver.session}/element`, { using: 'css selector', value: css }))[0];
  const type = async (css, text) => driver.request('POST', `/session/${driver.session}/element/${await find(css)}/value`, { text });
  const activeTab = () => driver.execute("return document.querySelector('.tabbar__tab--active')?.title ?? null");
  const tabs = () => driver.execute("return [...document.querySelectorAll('.tabbar__tab')].map((t) => t.title)");
  const shownText = () => driver.execute("return document.querySelector('.md-editor__textarea')?.value ?? null");
  const openFromSidebar = async (name) => {
    await driver.click(`.sidebar__item[title="${file(name)}"]`);
    await driver.waitFor(async () => (await activeTab()) === file(name), `the tab of ${name}`);
  };

  async function startProgram() {
    await driver.newSession(bin, ['--automation']);
    await driver.waitFor(async () => (await driver.title()) === 'Oradel', 'the page');
  }

  before(async () => {
    home = isolatedEnv();
    // Forms the writer would change (CRLF, a final line end, "*" bullets) and an hour-old time.
    const old = new Date(Date.now() - 3600_000);
    for (const [name, text] of [
      ['a.md', '# Alpha\r\n\r\n* one\r\n* two\r\n'],
      ['b.md', 'Beta text\n\n\n'],
      ['c.md', '1. first\n2. second\n'],
      ['locked.md', 'do not change\n'],
    ]) {
      writeFileSync(file(name), text);
      utimesSync(file(name), old, old);
    }
    driver = await Driver.start(home.env);
    await startProgram();
    // The home folder is the default workspace folder.
    await driver.waitFor(() => driver.execute(`return !!document.querySelector('.sidebar__item[title="${file('a.md')}"]')`), 'the listing');
  });

  after(async () => {
    if (home) makeWritable(readOnly());
    await driver?.stop();
    home?.cleanup();
  });

  it('opens three files from the sidebar without changing any of them', async () => {
    const before = ['a.md', 'b.md', 'c.md'].map((n) => snapshot(file(n)));
    for (const name of ['a.md', 'b.md', 'c.md']) await openFromSidebar(name);
    // Past the autosave pause and two reload polls.
    await new Promise((r) => setTimeout(r, 3500));
    assert.deepEqual(['a.md', 'b.md', 'c.md'].map((n) => snapshot(file(n))), before);
    assert.deepEqual(await tabs(), [file('a.md'), file('b.md'), file('c.md')]);
  });

  it('writes an edit after the pause', async () => {
    await driver.click('button[title="Switch to markdown mode (Ctrl+Shift+M)"]');
    await openFromSidebar('b.md');
    // The text mode shows the file's own text, trailing blank lines too.
    await driver.waitFor(async () => (await shownText()) === 'Beta text\n\n\n', 'the text of b.md');
    await type('.md-editor__textarea', 'and more');
    await driver.waitFor(() => readFileSync(file('b.md'), 'utf8') === 'Beta text\n\n\nand more', 'the write of b.md');
  });

  it('reloads a file an agent changed and writes nothing back', async () => {
    await driver.waitFor(async () => (await shownText()) === 'Beta text\n\n\nand more', 'the edited text');
    const theirs = 'Written by the agent\r\n\r\n* kept as is\r\n';
    writeFileSync(file('b.md'), theirs);
    await driver.waitFor(async () => (await shownText()) === 'Written by the agent\n\n* kept as is\n', 'the reload');
    const after = snapshot(file('b.md'));
    await new Promise((r) => setTimeout(r, 2500));
    assert.deepEqual(snapshot(file('b.md')), after);
    assert.equal(after.bytes, theirs);
  });

  it('shows a failed save, keeps the edit and leaves the file alone', async (t) => {
    if (!makeReadOnly(readOnly())) return t.skip('no immutable flag on this file system');
    const before = snapshot(readOnly());
    await openFromSidebar('locked.md');
    await driver.waitFor(async () => (await shownText()) === 'do not change\n', 'the locked text');
    await type('.md-editor__textarea', '!');
    await driver.waitFor(
      () => driver.execute("return document.querySelector('.statusbar__status')?.textContent ?? null"),
      'the failure in the status bar',
    );
    // The reason in plain words, whichever of the two the system gives for a locked file.
    assert.match(
      await driver.execute("return document.querySelector('.statusbar__status').textContent"),
      /^Not saved: the file could not be written \((the file is read-only|permission denied)\)$/,
    );
    await new Promise((r) => setTimeout(r, 2000));
    assert.equal(await shownText(), 'do not change\n!');
    assert.deepEqual(snapshot(readOnly()), before);
    makeWritable(readOnly());
  });

  it('writes the kept edit once the file can be written again, when the document is left', async () => {
    const edited = (await activeTab()) === readOnly();
    await openFromSidebar('c.md');
    if (edited) assert.equal(readFileSync(readOnly(), 'utf8'), 'do not change\n!');
  });

  it('keeps the text typed right before the window is closed', async () => {
    await driver.waitFor(async () => (await shownText())?.startsWith('1. first'), 'the text of c.md');
    const pid = driver.programPid();
    await type('.md-editor__textarea', ' last words');
    await driver.waitFor(async () => (await shownText())?.endsWith(' last words'), 'the typed words');
    execFileSync(closeTool, [String(pid)], { env: home.env });
    await driver.waitFor(() => hasEnded(pid), 'the program to end');
    assert.equal(readFileSync(file('c.md'), 'utf8'), '1. first\n2. second\n last words');
  });

  it('restores the same tabs on the next start', async () => {
    await driver.request('DELETE', `/session/${driver.session}`).catch(() => {});
    await startProgram();
    await driver.waitFor(async () => (await activeTab()) === file('c.md'), 'the restored active tab');
    assert.deepEqual(await tabs(), [file('a.md'), file('b.md'), file('locked.md'), file('c.md')]);
    const onDisk = readFileSync(file('c.md'), 'utf8');
    await driver.waitFor(async () => (await shownText()) === onDisk, 'the restored document');
    // Only looked at after the start: still the text the last session wrote.
    await new Promise((r) => setTimeout(r, 1000));
    assert.equal(readFileSync(file('c.md'), 'utf8'), onDisk);
  });

  it('closes within about two seconds when the page does not answer', async () => {
    const pid = driver.programPid();
    // A page too busy to answer: the request holds its script thread for 10 s.
    await driver.execute(
      "window.__ORADEL__.addListener('window:close-requested', () => { const end = Date.now() + 10000; while (Date.now() < end); })",
    );
    const start = Date.now();
    execFileSync(closeTool, [String(pid)], { env: home.env });
    await driver.waitFor(() => hasEnded(pid), 'the program to end');
    const took = Date.now() - start;
    // Waiting for the page would take the whole 10 s.
    assert.ok(took >= 1500 && took < 8000, `closed after ${took} ms`);
  });
});
