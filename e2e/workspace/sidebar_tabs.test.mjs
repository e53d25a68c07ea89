// The sidebar, the tab bar, the document title and the image viewer in real
// Chromium over the fake bridge: listing order and staleness, messages,
// breadcrumb and drives, context menu and copying, image dragging, the closing
// rule, the title field's keys and the viewer's zoom.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, beforeEach, describe, it } from 'node:test';
import { launchChromium } from '../page/chromium.mjs';
import { bundleHarness } from './bundleHarness.mjs';

const PAGE = `<!doctype html><html><head><meta charset="utf-8"><style>
:root { --fg:#222; --fg-muted:#666; --fg-placeholder:#aaa; --bg:#fff; --surface:#f6f6f6; --surface-hover:#eee;
  --border:#ddd; --accent:#2a6df4; --font-ui:sans-serif; --font-mono:monospace; --radius-sm:3px; --radius-md:6px;
  --dur-base:.1s; --easing:ease; --content-max:720px; }
body { margin: 0; height: 100vh; } #root { height: 100%; width: 260px; }
.ctx-menu { background: #fff; border: 1px solid #ccc; display: flex; flex-direction: column; }
</style></head><body><script type="module">
import * as h from './harness.mjs'; window.h = h; h.installBridge(); window.ready = true;
</script></body></html>`;

const entry = (name, path, extra = {}) => ({ name, path, is_dir: false, is_image: false, ...extra });

describe('workspace components in Chromium', { timeout: 120_000 }, () => {
  let dir;
  let server;
  let browser;
  let page;

  before(async () => {
    dir = mkdtempSync(join(tmpdir(), 'oradel-workspace-'));
    const bundle = readFileSync(await bundleHarness(dir));
    server = createServer((req, res) => {
      if (req.url === '/harness.mjs') {
        res.writeHead(200, { 'content-type': 'text/javascript' });
        return res.end(bundle);
      }
      res.writeHead(200, { 'content-type': 'text/html' });
      res.end(PAGE);
    });
    await new Promise((r) => server.listen(0, '127.0.0.1', r));
    const home = join(dir, 'home');
    browser = await launchChromium(home);
  });

  after(async () => {
    await browser?.close();
    await new Promise((r) => (server ? server.close(r) : r()));
    if (dir) rmSync(dir, { recursive: true, force: true });
  });

  // One page for all; every test mounts its own components afresh.
  beforeEach(async () => {
    if (page) return;
    page = await browser.newPage();
    page.on('pageerror', (e) => console.error('page error:', e));
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await page.waitForFunction(() => window.ready === true);
  });

  const calls = () => page.evaluate(() => window.h.recorded.calls);
  // Answers a held command once the page has asked it.
  const release = async (key, value, fails = false) => {
    await page.waitForFunction((k) => window.h.waiting().includes(k), key);
    await page.evaluate(([k, v, f]) => window.h.release(k, v, f), [key, value, fails]);
  };
  const texts = (selector) => page.$$eval(selector, (els) => els.map((e) => e.textContent));
  const message = () => page.$$eval('.sidebar__empty', (els) => els.map((e) => [e.className, e.textContent]));

  describe('sidebar', () => {
    it('lists in the listing order, marks the open file and lets only images be dragged', async () => {
      await page.evaluate(() => window.h.mountSidebar({ folder: '/n', currentFile: '/n/b.md' }));
      await release('list_md_files:/n', [
        entry('sub', '/n/sub', { is_dir: true }),
        entry('a.md', '/n/a.md'),
        entry('b.md', '/n/b.md'),
        entry('p.png', '/n/p.png', { is_image: true }),
      ]);
      await page.waitForSelector('.sidebar__item');
      assert.deepEqual(await texts('.sidebar__item .sidebar__name'), ['sub', 'a.md', 'b.md', 'p.png']);
      assert.deepEqual(await texts('.sidebar__item--active'), ['b.md']);
      assert.deepEqual(
        await page.$$eval('.sidebar__item', (els) => els.map((e) => e.draggable)),
        [false, false, false, true],
      );
      await page.click('text=sub');
      await page.click('text=a.md');
      await page.click('text=p.png');
      assert.deepEqual(await calls(), [['changeFolder', '/n/sub'], ['openFile', '/n/a.md'], ['openFile', '/n/p.png']]);
      assert.equal(await page.textContent('.sidebar__title'), 'n');
    });

    it('shows only the listing of the folder chosen last, whatever order the answers come in', async () => {
      await page.evaluate(() => window.h.mountSidebar({ folder: '/one' }));
      await page.evaluate(() => window.h.updateSidebar({ folder: '/two' }));
      await page.waitForFunction(() => window.h.waiting().includes('list_md_files:/two'));
      await release('list_md_files:/two', [entry('two.md', '/two/two.md')]);
      await page.waitForSelector('text=two.md');
      await release('list_md_files:/one', [entry('one.md', '/one/one.md')]);
      await page.waitForTimeout(100);
      assert.deepEqual(await texts('.sidebar__name'), ['two.md']);
      assert.deepEqual(await message(), []);
    });

    it('gives its messages in order: no folder, loading, the error above the last entries, empty', async () => {
      await page.evaluate(() => window.h.mountSidebar({ folder: null }));
      assert.deepEqual(await message(), [['sidebar__empty', 'Open a file, click 📁 or 🏠']]);
      await page.evaluate(() => window.h.updateSidebar({ folder: '/n' }));
      await page.waitForFunction(() => document.querySelector('.sidebar__empty')?.textContent === 'Loading...');
      await release('list_md_files:/n', [entry('kept.md', '/n/kept.md')]);
      await page.waitForSelector('text=kept.md');
      await page.click('.sidebar__btn[title="Refresh"]');
      await release('list_md_files:/n', 'No such file or directory (os error 2)', true);
      await page.waitForSelector('.sidebar__empty--error');
      assert.deepEqual(await message(), [['sidebar__empty sidebar__empty--error', 'No such file or directory (os error 2)']]);
      assert.deepEqual(await texts('.sidebar__name'), ['kept.md']);
      await page.click('.sidebar__btn[title="Refresh"]');
      await release('list_md_files:/n', []);
      await page.waitForFunction(() => document.querySelector('.sidebar__empty')?.textContent?.startsWith('Empty'));
      assert.deepEqual(await message(), [['sidebar__empty', 'Empty (no .md files or subfolders)']]);
    });

    it('builds the breadcrumb with its paths, current crumb and drive menu', async () => {
      const crumbs = () =>
        page.$$eval('.sidebar__crumb', (els) => els.map((e) => [e.textContent, e.title, e.disabled, e.classList.contains('sidebar__crumb--current')]));
      await page.evaluate(() => window.h.mountSidebar({ folder: 'C:\\Users\\me\\notes' }));
      assert.deepEqual(await crumbs(), [
        ['C: ▾', 'Change drive', false, false],
        ['Users', 'C:\\Users', false, false],
        ['me', 'C:\\Users\\me', false, false],
        ['notes', 'C:\\Users\\me\\notes', true, true],
      ]);
      assert.deepEqual(await texts('.sidebar__crumb-sep'), ['\\', '\\', '\\']);
      await page.click('text=me');
      await page.click('.sidebar__crumb--drive');
      await release('list_drives:', ['C:\\', 'D:\\']);
      await page.waitForSelector('.sidebar__drives-menu');
      await page.click('.sidebar__drive-item >> text=D:\\');
      assert.equal(await page.$('.sidebar__drives-menu'), null);
      assert.deepEqual(await calls(), [['changeFolder', 'C:\\Users\\me'], ['changeFolder', 'D:\\']]);

      await page.evaluate(() => window.h.updateSidebar({ folder: 'D:\\' }));
      await page.waitForFunction(() => document.querySelector('.sidebar__title')?.textContent === 'D:\\');
      assert.deepEqual(await crumbs(), [['D: ▾', 'Change drive', false, true]]);

      await page.evaluate(() => window.h.updateSidebar({ folder: '/home/me' }));
      await page.waitForFunction(() => document.querySelector('.sidebar__title')?.textContent === 'me');
      assert.deepEqual(await crumbs(), [
        ['home', '/home', false, false],
        ['me', '/home/me', true, true],
      ]);
    });

    it('offers Insert only for images, closes on Escape, and copies a path with a toast', async () => {
      await page.evaluate(() => window.h.mountSidebar({ folder: '/n' }));
      await release('list_md_files:/n', [entry('a.md', '/n/a.md'), entry('p.png', '/n/p.png', { is_image: true })]);
      await page.waitForSelector('text=p.png');
      await page.click('text=a.md', { button: 'right' });
      assert.deepEqual(await texts('.ctx-menu [role=menuitem]'), ['Copy path']);
      await page.keyboard.press('Escape');
      assert.equal(await page.$('.ctx-menu'), null);
      await page.click('text=p.png', { button: 'right' });
      assert.deepEqual(await texts('.ctx-menu [role=menuitem]'), ['Insert into document', 'Copy path']);
      await page.click('text=Insert into document');
      await page.click('text=p.png', { button: 'right' });
      await page.click('text=Copy path');
      await page.waitForSelector('.sidebar__toast');
      assert.equal(await page.textContent('.sidebar__toast'), 'Path copied');
      assert.deepEqual(await calls(), [['insertImage', '/n/p.png']]);
    });

    it('drags an image with its path under the sidebar type and as plain text', async () => {
      await page.evaluate(() => window.h.mountSidebar({ folder: '/n' }));
      await release('list_md_files:/n', [entry('p.png', '/n/p.png', { is_image: true })]);
      await page.waitForSelector('text=p.png');
      await page.evaluate(() => {
        window.dropped = null;
        document.querySelector('#outside').addEventListener('drop', (e) => {
          const dt = e.dataTransfer;
          window.dropped = [[...dt.types].sort(), dt.getData('application/x-sidebar-image'), dt.effectAllowed];
        });
      });
      await page.dragAndDrop('.sidebar__item--image', '#outside');
      assert.deepEqual(await page.evaluate(() => window.dropped), [['application/x-sidebar-image', 'text/plain'], '/n/p.png', 'copy']);
      // A text field outside the editor takes the path as plain text.
      assert.equal(await page.inputValue('#outside'), '/n/p.png');
    });
  });

  describe('tabs, title and viewer', () => {
    const tabs = (...names) => names.map((n) => ({ path: `/n/${n}`, kind: n.endsWith('.png') ? 'image' : 'md' }));
    const shown = () =>
      page.$$eval('.tabbar__tab', (els) => els.map((e) => (e.classList.contains('tabbar__tab--active') ? `[${e.textContent}]` : e.textContent)));

    it('closing follows the rule: the tab now at that place, else the one before; a tab before keeps the active one', async () => {
      await page.evaluate((t) => window.h.mountTabs(t, 2), tabs('a.md', 'b.md', 'c.md', 'd.md'));
      assert.deepEqual(await shown(), ['a.md', 'b.md', '[c.md]', 'd.md']);
      await page.click('.tabbar__tab:nth-child(3) .tabbar__close');
      assert.deepEqual(await shown(), ['a.md', 'b.md', '[d.md]']);
      await page.click('.tabbar__tab:nth-child(3) .tabbar__close');
      assert.deepEqual(await shown(), ['a.md', '[b.md]']);
      await page.click('.tabbar__tab:nth-child(1)', { button: 'middle' });
      assert.deepEqual(await shown(), ['[b.md]']);
      await page.click('.tabbar__tab:nth-child(1) .tabbar__close');
      assert.equal(await page.$('.tabbar'), null);
      // The close buttons never selected a tab on the way.
      assert.deepEqual((await calls()).map((c) => c[0]), ['closeTab', 'closeTab', 'closeTab', 'closeTab']);
    });

    it('the title drops .md, Escape puts it back, unchanged names rename nothing, a refused rename reverts', async () => {
      await page.evaluate((t) => window.h.mountTabs(t, 0), [{ path: '/n/Notes.MD', kind: 'md' }]);
      const title = '.document-title';
      assert.equal(await page.inputValue(title), 'Notes');
      await page.fill(title, 'Other');
      await page.press(title, 'Escape');
      assert.equal(await page.inputValue(title), 'Notes');
      await page.fill(title, '  Notes  ');
      await page.press(title, 'Enter');
      assert.equal(await page.inputValue(title), 'Notes');
      await page.evaluate(() => window.h.answerRenames(false));
      await page.fill(title, 'Taken');
      await page.press(title, 'Enter');
      await page.waitForFunction(() => document.querySelector('.document-title').value === 'Notes');
      await page.evaluate(() => window.h.answerRenames(true));
      await page.fill(title, ' Fresh ');
      await page.press(title, 'Enter');
      await page.waitForFunction(() => document.querySelector('.tabbar__tab').title === '/n/Fresh.md');
      // The title takes the new name in the render after the tab's.
      await page.waitForFunction(() => document.querySelector('.document-title').value === 'Fresh');
      assert.deepEqual(await calls(), [['rename', 'Taken'], ['rename', 'Fresh']]);
    });

    it('a title without a path is disabled with its own placeholder', async () => {
      await page.evaluate(() => window.h.mountTabs([], -1));
      assert.equal(await page.isDisabled('.document-title'), true);
      assert.equal(await page.getAttribute('.document-title', 'placeholder'), 'Save the file to set a name');
    });

    it('zooms from 10% to 800% in steps of 10%, with 1:1 and Fit', async () => {
      await page.evaluate((t) => window.h.mountTabs(t, 1), tabs('a.md', 'p.png', 'q.png'));
      const zoom = () => page.textContent('.image-viewer__zoom');
      const press = async (label, times = 1) => {
        for (let i = 0; i < times; i++) await page.click(`.image-viewer__controls button >> text="${label}"`);
      };
      assert.equal(await zoom(), '100%');
      await press('−', 3);
      assert.equal(await zoom(), '70%');
      await press('−', 10);
      assert.equal(await zoom(), '10%');
      await press('+', 90);
      assert.equal(await zoom(), '800%');
      assert.equal(await page.$eval('.image-viewer__canvas img', (i) => i.style.width), '800%');
      await press('1:1');
      assert.equal(await zoom(), '100%');
      await press('Fit');
      assert.equal(await zoom(), '0%');
      assert.equal(await page.$eval('.image-viewer__canvas img', (i) => i.style.maxWidth), '100%');
      await press('+');
      assert.equal(await zoom(), '10%');
      // The zoom stays when another image tab becomes active.
      await page.click('.tabbar__tab:nth-child(3)');
      assert.equal(await page.textContent('.image-viewer__title'), 'q.png');
      assert.equal(await zoom(), '10%');
    });
  });

  describe('images stored beside the document', () => {
    for (const [name, type, decodable, expected] of [
      ['a type without its own extension is converted to PNG', 'image/tiff', true, 'attachments/n-20260102-030405.png'],
      ['no type at all is converted to PNG', '', true, 'attachments/n-20260102-030405.png'],
      ['an image that does not decode is not stored', 'image/tiff', false, null],
    ]) {
      it(name, async () => {
        const { result, stored } = await page.evaluate(([t, d]) => window.h.storeImage(t, d), [type, decodable]);
        assert.equal(result, expected);
        if (expected) assert.deepEqual(stored, { signature: [0x89, 0x50, 0x4e, 0x47], width: 7, height: 5 });
      });
    }
  });
});
