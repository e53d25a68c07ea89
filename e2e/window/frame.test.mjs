// The frame in the real window: a file from the command line, text-mode
// editing saved to disk, the language switch, the title bar's double press.
import assert from 'node:assert/strict';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { spawn, spawnSync } from 'node:child_process';
import { chord, CTRL, doublePress, element, ENTER, SHIFT, text } from './elements.mjs';
import { Driver, isolatedEnv } from './webdriver.mjs';

const bin = process.env.ORADEL_BIN;

// A manager has taken the screen once the root window names it. One that
// ended before then is started again; its own words go into the error.
async function startWindowManager(env) {
  let output = '';
  let manager = null;
  const start = () => {
    manager = spawn('jwm', [], { env, stdio: ['ignore', 'pipe', 'pipe'] });
    manager.stdout.on('data', (d) => (output += d));
    manager.stderr.on('data', (d) => (output += d));
  };
  start();
  for (const end = Date.now() + 60000; Date.now() < end; ) {
    const check = spawnSync('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], { env, encoding: 'utf8' });
    if (/window id/.test(check.stdout)) return manager;
    if (manager.exitCode !== null || manager.signalCode !== null) start();
    await new Promise((r) => setTimeout(r, 50));
  }
  manager.kill();
  throw new Error(`no window manager came up: ${output}`);
}

describe('the frame in the real window', { skip: !bin || !existsSync(bin) ? `no program at ${bin}` : false }, () => {
  let home;
  let driver;
  let file;
  let windowManager;

  before(async () => {
    home = isolatedEnv();
    // Maximizing is the window manager's business; Xvfb has none of its own.
    windowManager = await startWindowManager(home.env);
    file = path.join(home.root, 'notes.md');
    writeFileSync(file, '# Notes\n\nfirst paragraph\n');
    driver = await Driver.start(home.env);
    await driver.newSession(bin, ['--automation', file]);
    await driver.waitFor(async () => (await text(driver, '.titlebar__name')) === 'notes.md', 'the file in the title bar');
  });

  after(async () => {
    await driver?.stop();
    windowManager?.kill();
    home?.cleanup();
  });

  it('shows the file named on the command line in the title bar and the status bar', async () => {
    assert.equal(await text(driver, '.statusbar__path'), file);
    assert.equal(await text(driver, '.statusbar span'), '2 blocks');
    assert.equal(await driver.execute("return localStorage.getItem('sidebarOpen')"), '1');
  });

  it('lines the document title up with the column of blocks', async () => {
    const [title, column] = await driver.execute(
      "return ['.document-title', '.editor__inner'].map((s) => { const r = document.querySelector(s).getBoundingClientRect(); return [r.left, r.width]; })",
    );
    assert.deepEqual(title, column);
  });

  it('saves an edit made in text mode with Ctrl+S, byte for byte', async () => {
    await chord(driver, CTRL, SHIFT, 'm');
    await driver.waitFor(() => driver.execute("return document.querySelector('.md-editor__textarea') !== null"), 'text mode');
    const area = await element(driver, '.md-editor__textarea');
    assert.equal(await driver.execute("return document.querySelector('.md-editor__textarea').value"), '# Notes\n\nfirst paragraph\n');
    await driver.request('POST', `/session/${driver.session}/element/${area}/value`, { text: `${ENTER}${ENTER}* Привет, мир` });
    await driver.waitFor(async () => (await text(driver, '.statusbar span')) === '3 blocks', 'the new block in the store');
    await chord(driver, CTRL, 's');
    const expected = '# Notes\n\nfirst paragraph\n\n\n* Привет, мир';
    await driver.waitFor(() => readFileSync(file, 'utf8') === expected, 'the file on disk');
    assert.deepEqual(readFileSync(file), Buffer.from(expected, 'utf8'));
    assert.equal(await driver.execute("return localStorage.getItem('markdownMode')"), '1');
  });

  it('switches the texts to Russian from the File menu', async () => {
    await driver.click('.titlebar__menu-wrap > button');
    await driver.click('.titlebar__menu-item--lang:last-child');
    await driver.waitFor(async () => (await text(driver, '.statusbar span')) === '3 блока', 'Russian texts');
    assert.equal(await text(driver, '.titlebar__menu-wrap > button'), 'Файл');
    assert.equal(await driver.execute("return localStorage.getItem('oradel.lang')"), 'ru');
    assert.equal(await driver.execute('return document.documentElement.lang'), 'ru');
  });

  it('toggles maximize on a double press of the title bar, through the window manager', async () => {
    const size = () => driver.execute('return [window.outerWidth, window.outerHeight]');
    const screen = await driver.execute('return [screen.availWidth, screen.availHeight]');
    const sizeBecomes = (wanted, what) =>
      driver.waitFor(async () => {
        const now = await size();
        return wanted(now) ? now : null;
      }, what);
    // The window opens maximized, filling the screen but for the manager's borders;
    // restored, it has its configured 1200 x 800.
    const maximized = ([w]) => w > screen[0] - 50;
    await sizeBecomes(maximized, 'the maximized window');
    await doublePress(driver, '.titlebar__title');
    assert.deepEqual(await sizeBecomes((s) => !maximized(s), 'the restored window'), [1200, 800]);
    await doublePress(driver, '.titlebar');
    await sizeBecomes(maximized, 'the maximized window again');
    // A double press on a button of the title bar is the button's.
    await doublePress(driver, '.titlebar__actions .btn');
    await new Promise((r) => setTimeout(r, 500));
    assert.equal(maximized(await size()), true);
  });
});
