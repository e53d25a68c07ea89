// The page frame in real Chromium over a fake bridge: layout in storage, the
// grid and its resizers, shortcuts by key code, the status bar, text mode.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, existsSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { launchChromium } from './chromium.mjs';
import { buildPageHarness } from './buildPageHarness.mjs';

const INDEX = `<!doctype html><html lang="en"><head><meta charset="utf-8">
<link rel="stylesheet" href="/harness.css"></head>
<body><div id="root"></div><script type="module">import '/harness.mjs'; window.harnessReady = true;</script></body></html>`;

const TYPES = { '.mjs': 'text/javascript', '.js': 'text/javascript', '.css': 'text/css' };

function serve(dir) {
  const server = createServer((req, res) => {
    const path = new URL(req.url, 'http://127.0.0.1').pathname;
    const file = join(dir, path);
    if (path === '/') {
      res.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
      res.end(INDEX);
    } else if (!path.includes('..') && existsSync(file)) {
      res.writeHead(200, { 'content-type': `${TYPES[extname(file)] ?? 'application/octet-stream'}; charset=utf-8` });
      res.end(readFileSync(file));
    } else {
      res.writeHead(404);
      res.end();
    }
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// Runs in the page before its scripts: a bridge over an in-memory disk.
function installFakeBridge({ files, initial }) {
  const disk = new Map(Object.entries(files));
  let saved = null;
  // A file's version: every write makes a new one.
  const versions = new Map();
  const versionOf = (path) => (disk.has(path) ? `${path}#${versions.get(path) ?? 0}` : null);
  const calls = [];
  const listeners = new Map();
  let next = 1;
  const answers = {
    take_initial_file: () => {
      const p = initial;
      initial = null;
      return p;
    },
    'plugin:fs|read_text_file': ({ path }) => {
      if (!disk.has(path)) throw `No such file or directory (os error 2)`;
      return disk.get(path);
    },
    'plugin:fs|write_text_file': ({ path, data }) => {
      disk.set(path, data);
      versions.set(path, (versions.get(path) ?? 0) + 1);
      return null;
    },
    // The document as it opens: its text is the base of the next save's edit.
    read_document: ({ path, revision }) => {
      saved = null;
      if (!disk.has(path)) throw `No such file or directory (os error 2)`;
      saved = { path, text: disk.get(path), revision };
      return { text: saved.text, version: versionOf(path), utf8: true };
    },
    document_version: ({ path }) => versionOf(path),
    // A document save: the whole text, or an edit of the text last read or saved at its base revision.
    write_document: ({ path, revision, expectedVersion, text, baseRevision, editFrom, editTo, editText }) => {
      const last = saved;
      saved = null;
      if (editText !== undefined) {
        if (!last || last.path !== path || last.revision !== baseRevision) throw 'stale document edit: send the whole text';
        text = last.text.slice(0, editFrom) + editText + last.text.slice(editTo);
      }
      if ((expectedVersion ?? null) !== versionOf(path)) throw 'the file changed on disk: read it again';
      disk.set(path, text);
      versions.set(path, (versions.get(path) ?? 0) + 1);
      saved = { path, text, revision };
      return versionOf(path);
    },
    'plugin:fs|exists': ({ path }) => disk.has(path),
    'plugin:app|version': () => '0.1.12',
    'plugin:updater|check': () => null,
    'plugin:window|internal_toggle_maximize': () => null,
    'plugin:event|listen': ({ handler }) => handler,
    'plugin:event|unlisten': () => null,
  };
  window.__fake = { calls, disk };
  window.__ORADEL__ = {
    invoke(cmd, args = {}) {
      calls.push({ cmd, args: JSON.parse(JSON.stringify(args)) });
      const answer = answers[cmd];
      if (!answer) return Promise.reject(`Command ${cmd} not found`);
      try {
        return Promise.resolve(answer(args));
      } catch (e) {
        return Promise.reject(e);
      }
    },
    addListener(event, handler) {
      const id = next++;
      if (!listeners.has(event)) listeners.set(event, new Map());
      listeners.get(event).set(id, handler);
      return id;
    },
    removeListener(event, id) {
      listeners.get(event)?.delete(id);
    },
  };
}

const DOC = '/home/u/notes/plan.md';
const DOC_TEXT = '# Plan\n\n* one\n\ntext';

describe('the page frame in Chromium', () => {
  let dir;
  let server;
  let browser;
  let origin;
  let home;

  before(async () => {
    dir = mkdtempSync(join(tmpdir(), 'oradel-frame-'));
    home = join(dir, 'home');
    await buildPageHarness('shell/testing/frameHarness.tsx', join(dir, 'www'));
    server = await serve(join(dir, 'www'));
    origin = `http://127.0.0.1:${server.address().port}/`;
    browser = await launchChromium(home);
  });

  after(async () => {
    await browser?.close();
    server?.close();
    if (dir) rmSync(dir, { recursive: true, force: true });
  });

  // A fresh context per test: empty storage unless given.
  async function open({ storage = {}, files = { [DOC]: DOC_TEXT }, initial = DOC, viewport = { width: 1200, height: 800 } } = {}) {
    const context = await browser.newContext({ viewport });
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    await page.addInitScript(installFakeBridge, { files, initial });
    await page.addInitScript((stored) => {
      if (sessionStorage.getItem('seeded')) return;
      sessionStorage.setItem('seeded', '1');
      for (const [k, v] of Object.entries(stored)) localStorage.setItem(k, v);
    }, storage);
    await page.goto(origin);
    await page.waitForFunction(() => window.harnessReady);
    await page.evaluate(() => window.mountFrame());
    await page.waitForSelector('.statusbar');
    if (initial) await page.waitForFunction(() => document.querySelector('.titlebar__name')?.textContent === 'plan.md');
    return { page, context, errors };
  }

  const storedLayout = (page) =>
    page.evaluate(() =>
      Object.fromEntries(['terminalHeight', 'sidebarOpen', 'sidebarWidth', 'markdownMode', 'fullWidth'].map((k) => [k, localStorage.getItem(k)])),
    );

  // Ctrl plus the physical key, with the character a Russian layout gives.
  async function ctrlKey(page, code, key, { shift = false } = {}) {
    const cdp = await page.context().newCDPSession(page);
    const vk = code.startsWith('Key') ? code.charCodeAt(3) : code === 'Backquote' ? 192 : 0;
    const modifiers = 2 | (shift ? 8 : 0);
    await cdp.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', modifiers, key, code, windowsVirtualKeyCode: vk });
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', modifiers, key, code, windowsVirtualKeyCode: vk });
    await cdp.detach();
  }

  it('writes the defaults on a first start and lays the grid out from them', async () => {
    const { page, context, errors } = await open();
    assert.deepEqual(await storedLayout(page), {
      terminalHeight: '240', sidebarOpen: '1', sidebarWidth: '240', markdownMode: '0', fullWidth: '0',
    });
    const box = await page.evaluate(() => {
      const rect = (s) => document.querySelector(s).getBoundingClientRect();
      return {
        classes: document.querySelector('.app').className,
        titlebar: rect('.titlebar').height,
        statusbar: rect('.statusbar').height,
        sidebar: rect('.main-row__sidebar').width,
        resizer: rect('.sidebar-resizer').width,
        shellLeft: rect('.shell').left,
        font: getComputedStyle(document.body).fontFamily,
      };
    });
    assert.deepEqual(
      { ...box, font: undefined },
      { classes: 'app app--with-sidebar', titlebar: 40, statusbar: 24, sidebar: 240, resizer: 5, shellLeft: 245, font: undefined },
    );
    assert.match(box.font, /Noto Sans.*DejaVu Sans/);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('reads stored values without bounds and only "0" and "1" as switches', async () => {
    const { page, context } = await open({
      storage: { sidebarOpen: 'false', sidebarWidth: '300px', markdownMode: 'true', fullWidth: '1', terminalHeight: 'abc' },
    });
    assert.equal(await page.evaluate(() => document.querySelector('.app').className), 'app app--with-sidebar app--fullwidth');
    assert.equal(await page.evaluate(() => document.querySelector('.main-row__sidebar').getBoundingClientRect().width), 300);
    assert.equal(await page.locator('.md-editor__textarea').count(), 0);
    assert.deepEqual(await storedLayout(page), {
      terminalHeight: '240', sidebarOpen: '1', sidebarWidth: '300', markdownMode: '0', fullWidth: '1',
    });
    await context.close();
  });

  it('clamps the sidebar drag to 160..480 and stores each width', async () => {
    const { page, context } = await open();
    const widthAfterDragTo = async (x) => {
      const r = await page.locator('.sidebar-resizer').boundingBox();
      await page.mouse.move(r.x + 2, r.y + 100);
      await page.mouse.down();
      assert.equal(await page.evaluate(() => document.body.style.cursor), 'col-resize');
      await page.mouse.move(x, 300, { steps: 3 });
      await page.mouse.up();
      return page.evaluate(() => ({
        cell: document.querySelector('.main-row__sidebar').getBoundingClientRect().width,
        stored: localStorage.getItem('sidebarWidth'),
        cursor: document.body.style.cursor,
        active: document.querySelector('.sidebar-resizer').className,
      }));
    };
    assert.deepEqual(await widthAfterDragTo(50), { cell: 160, stored: '160', cursor: '', active: 'sidebar-resizer' });
    assert.deepEqual(await widthAfterDragTo(1000), { cell: 480, stored: '480', cursor: '', active: 'sidebar-resizer' });
    assert.deepEqual(await widthAfterDragTo(333), { cell: 333, stored: '333', cursor: '', active: 'sidebar-resizer' });
    await context.close();
  });

  it('starts, collapses and shows the terminal with Ctrl+Backquote and clamps its drag', async () => {
    const { page, context } = await open({ viewport: { width: 1200, height: 1000 } });
    const state = () =>
      page.evaluate(() => ({
        classes: document.querySelector('.app').className,
        minbar: document.querySelector('.terminal-minbar') !== null,
        resizerShown: getComputedStyle(document.querySelector('.terminal-resizer') ?? document.body).display !== 'none',
      }));
    await ctrlKey(page, 'Backquote', 'ё');
    assert.deepEqual(await state(), { classes: 'app app--with-terminal app--with-sidebar', minbar: false, resizerShown: true });
    await ctrlKey(page, 'Backquote', 'ё');
    assert.deepEqual(await state(), { classes: 'app app--terminal-min app--with-sidebar', minbar: true, resizerShown: false });
    assert.equal(await page.evaluate(() => document.querySelector('.terminal-minbar').getBoundingClientRect().height), 30);
    await ctrlKey(page, 'Backquote', 'ё', { shift: true });
    assert.equal((await state()).classes, 'app app--with-terminal app--with-sidebar');

    const heightAfterDragTo = async (y) => {
      const r = await page.locator('.terminal-resizer').boundingBox();
      await page.mouse.move(600, r.y + 2);
      await page.mouse.down();
      await page.mouse.move(600, y, { steps: 3 });
      await page.mouse.up();
      return page.evaluate(() => ({
        panel: document.querySelector('.test-terminal').getBoundingClientRect().height,
        stored: localStorage.getItem('terminalHeight'),
      }));
    };
    assert.deepEqual(await heightAfterDragTo(600), { panel: 376, stored: '376' });
    assert.deepEqual(await heightAfterDragTo(10), { panel: 800, stored: '800' });
    assert.deepEqual(await heightAfterDragTo(990), { panel: 100, stored: '100' });
    await page.setViewportSize({ width: 1200, height: 250 });
    assert.deepEqual((await heightAfterDragTo(20)).stored, '100');
    await context.close();
  });

  it('saves, keeps undo from the text area and switches modes by key code with a Russian layout', async () => {
    const { page, context } = await open();
    await ctrlKey(page, 'KeyM', 'ь', { shift: true });
    const area = page.locator('.md-editor__textarea');
    assert.equal(await area.inputValue(), DOC_TEXT);
    await area.click();
    await page.keyboard.press('End');
    await page.keyboard.type('\n\nnew line');
    const typed = `${DOC_TEXT}\n\nnew line`;
    assert.equal(await area.inputValue(), typed);

    // The text area's own undo never runs: the store's history was emptied by the typing.
    await ctrlKey(page, 'KeyZ', 'я');
    assert.equal(await area.inputValue(), typed);

    await ctrlKey(page, 'KeyS', 'ы');
    await page.waitForFunction((p) => window.__fake.disk.get(p).endsWith('new line'), DOC);
    assert.equal(await page.evaluate((p) => window.__fake.disk.get(p), DOC), typed);

    // Ctrl+M alone does nothing; Ctrl+Shift+M goes back to the blocks.
    await ctrlKey(page, 'KeyM', 'ь');
    assert.equal(await area.count(), 1);
    await ctrlKey(page, 'KeyM', 'ь', { shift: true });
    assert.equal(await area.count(), 0);
    assert.deepEqual(
      await page.$$eval('.editor .block', (els) => els.map((e) => `${e.className}:${e.textContent}`)),
      ['block block--h1:Plan', 'block block--ul:one', 'block block--p:text', 'block block--p:new line'],
    );
    assert.equal(await page.textContent('.statusbar span'), '4 blocks');
    await context.close();
  });

  it('shows the count in both languages and cuts a long path at its start', async () => {
    const longPath = `/home/u/${'very-long-folder-name/'.repeat(12)}final-name.md`;
    const { page, context } = await open({
      files: { [longPath]: 'a\n\nb\n\nc\n\nd\n\ne\n\nf\n\ng\n\nh\n\ni\n\nj\n\nk\n\nl\n\nm\n\nn\n\no\n\np\n\nq\n\nr\n\ns\n\nt\n\nu' },
      initial: null,
    });
    assert.equal(await page.textContent('.statusbar__path'), 'not saved');
    // Open through the File menu with the dialog answering the long path.
    await page.evaluate((chosen) => {
      const bridge = window.__ORADEL__;
      const invoke = bridge.invoke.bind(bridge);
      bridge.invoke = (cmd, args) => (cmd === 'plugin:dialog|open' ? Promise.resolve(chosen) : invoke(cmd, args));
    }, longPath);
    await page.click('.titlebar__menu-wrap > button');
    await page.click('text=Open...');
    await page.waitForFunction(() => document.querySelector('.titlebar__name').textContent === 'final-name.md');
    assert.equal(await page.textContent('.statusbar span'), '21 blocks');

    const cut = await page.evaluate(() => {
      const span = document.querySelector('.statusbar__path');
      const text = span.querySelector('bdi').firstChild;
      const range = document.createRange();
      const box = span.getBoundingClientRect();
      range.setStart(text, 0);
      range.setEnd(text, 1);
      const first = range.getBoundingClientRect();
      range.setStart(text, text.length - 1);
      range.setEnd(text, text.length);
      const last = range.getBoundingClientRect();
      const bar = document.querySelector('.statusbar').getBoundingClientRect();
      return { overflows: span.scrollWidth > span.clientWidth, firstHidden: first.right <= box.left + 1, lastShown: last.right <= box.right + 1 && last.left >= box.left, half: box.width <= bar.width / 2 + 1 };
    });
    assert.deepEqual(cut, { overflows: true, firstHidden: true, lastShown: true, half: true });

    await page.click('.titlebar__menu-wrap > button');
    await page.click('text=Русский');
    assert.equal(await page.textContent('.statusbar span'), '21 блок');
    assert.equal(await page.textContent('.titlebar__menu-wrap > button'), 'Файл');
    await context.close();
  });

  it('asks the window to toggle maximize on a double press of the title bar, not of its buttons', async () => {
    const { page, context } = await open();
    const toggles = () => page.evaluate(() => window.__fake.calls.filter((c) => c.cmd === 'plugin:window|internal_toggle_maximize').length);
    await page.dblclick('.titlebar__name');
    await page.waitForFunction(() => window.__fake.calls.some((c) => c.cmd === 'plugin:window|internal_toggle_maximize'));
    const box = await page.locator('.titlebar').boundingBox();
    await page.mouse.dblclick(box.x + box.width / 2, box.y + box.height / 2);
    await page.waitForFunction(() => window.__fake.calls.filter((c) => c.cmd === 'plugin:window|internal_toggle_maximize').length === 2);
    await page.dblclick('.titlebar__menu-wrap > button');
    await new Promise((r) => setTimeout(r, 200));
    assert.equal(await toggles(), 2);
    await context.close();
  });
});
