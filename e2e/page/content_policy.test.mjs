// The page in real Chromium, built and from the development server: it starts
// under its own content security policy, that policy runs no script but its
// own, and a script that got in anyway can send nothing to another address,
// while the page's own images, fonts, styles and editor still work.
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { extname, join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, describe, it } from 'node:test';
import { launchChromium } from './chromium.mjs';
import { pageRoot } from './bundlePage.mjs';
import { elsewhere, tryToSendOut } from './outbound.mjs';

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css' };
const vite = () => import(pathToFileURL(createRequire(join(pageRoot(), 'package.json')).resolve('vite')).href);

// The page's own build (its configuration included) into dir, served as files.
async function builtPage(dir) {
  const page = pageRoot();
  const { build } = await vite();
  await build({ root: page, configFile: join(page, 'vite.config.ts'), logLevel: 'silent', build: { outDir: dir, emptyOutDir: true } });
  const server = createServer((req, res) => {
    const path = new URL(req.url, 'http://127.0.0.1').pathname;
    const file = join(dir, path === '/' ? 'index.html' : path);
    if (!path.includes('..') && existsSync(file)) {
      res.writeHead(200, { 'content-type': TYPES[extname(file)] ?? 'application/octet-stream' });
      res.end(readFileSync(file));
    } else {
      res.writeHead(404);
      res.end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
}

// The development server with the page's configuration, on a port of its own.
async function developmentPage() {
  const page = pageRoot();
  const { createServer: createViteServer } = await vite();
  const server = await createViteServer({
    root: page,
    configFile: join(page, 'vite.config.ts'),
    logLevel: 'silent',
    server: { port: 0, strictPort: false },
  });
  await server.listen();
  return { url: `http://127.0.0.1:${server.httpServer.address().port}/`, close: () => server.close() };
}

for (const [name, serve] of [
  ['the built page', builtPage],
  ['the development server', developmentPage],
]) {
  describe(`${name} under its content security policy in Chromium`, () => {
    let home;
    let browser;
    let served;
    let other;
    let page;
    const violations = [];

    before(async () => {
      home = mkdtempSync(join(tmpdir(), 'oradel-csp-'));
      served = await serve(join(home, 'dist'));
      other = await elsewhere();
      browser = await launchChromium(home);
      page = await browser.newPage();
      page.on('console', (m) => {
        if (/Content Security Policy/i.test(m.text())) violations.push(m.text());
      });
      await page.goto(served.url);
    });

    after(async () => {
      await browser?.close();
      await served?.close();
      other?.close();
      rmSync(home, { recursive: true, force: true });
    });

    const reportsSettle = async (count) => {
      // The reports reach the console on their own schedule.
      const deadline = Date.now() + 10000;
      while (violations.length < count && Date.now() < deadline) await new Promise((r) => setTimeout(r, 50));
      await new Promise((r) => setTimeout(r, 200));
    };

    it('starts: the page mounts its frame with no policy report', async () => {
      await page.waitForFunction(() => document.querySelector('#root')?.children.length > 0, null, { timeout: 30000 });
      await page.waitForSelector('.titlebar', { timeout: 30000 });
      assert.deepEqual(violations, []);
    });

    it('runs no inline script, handler attribute or data script, and reports each', async () => {
      violations.length = 0;
      const outcome = await page.evaluate(
        () =>
          new Promise((done) => {
            const s = document.createElement('script');
            s.textContent = 'window.__inline = 1';
            document.head.appendChild(s);
            const holder = document.createElement('div');
            holder.innerHTML = '<img src="x:" onerror="window.__handler = 1">';
            document.body.appendChild(holder);
            // Through a script element of the page: evaluate itself is exempt.
            const probe = document.createElement('script');
            probe.src = 'data:text/javascript,window.__data = 1';
            document.head.appendChild(probe);
            setTimeout(() => {
              holder.remove();
              done({ inline: window.__inline ?? null, handler: window.__handler ?? null, data: window.__data ?? null });
            }, 500);
          }),
      );
      assert.deepEqual(outcome, { inline: null, handler: null, data: null });
      await reportsSettle(3);
      // The handler's image address ("x:") is refused too, under img-src.
      assert.equal(violations.filter((v) => v.includes('script-src')).length, 3, violations.join('\n'));
    });

    it('sends nothing to another address: fetch, beacon, request, socket, event source, frame and form', async () => {
      violations.length = 0;
      const outcome = await page.evaluate(tryToSendOut, other.origin);
      assert.deepEqual(outcome, { fetch: 'refused', xhr: 'refused', socket: 'refused', events: 'refused' });
      await new Promise((r) => setTimeout(r, 500));
      assert.deepEqual(other.heard, [], 'the other address heard nothing');
      await reportsSettle(7);
      assert.ok(violations.length >= 6, violations.join('\n'));
    });

    it('still shows web and data images, its fonts and styles, and edits', async () => {
      violations.length = 0;
      const shown = await page.evaluate(async (to) => {
        const load = (src) =>
          new Promise((done) => {
            const img = new Image();
            img.onload = () => done(`${img.naturalWidth}x${img.naturalHeight}`);
            img.onerror = () => done('refused');
            img.src = src;
          });
        const canvas = document.createElement('canvas');
        canvas.width = 4;
        canvas.height = 1;
        const dataUrl = canvas.toDataURL('image/png');
        const blobUrl = URL.createObjectURL(await new Promise((r) => canvas.toBlob(r, 'image/png')));
        const fonts = await document.fonts.load('12px "JetBrains Mono"');
        return {
          web: await load(`${to}/pic.png`),
          data: await load(dataUrl),
          blob: await load(blobUrl),
          fonts: fonts.length > 0,
          styled: getComputedStyle(document.querySelector('.titlebar')).display !== 'block',
          inlineStyle: (() => {
            const s = document.createElement('style');
            s.textContent = '.titlebar { outline: 3px solid rgb(1, 2, 3); }';
            document.head.appendChild(s);
            const seen = getComputedStyle(document.querySelector('.titlebar')).outlineColor;
            s.remove();
            return seen;
          })(),
        };
      }, other.origin);
      assert.deepEqual(shown, { web: '3x2', data: '4x1', blob: '4x1', fonts: true, styled: true, inlineStyle: 'rgb(1, 2, 3)' });
      // The editor takes typing.
      const block = page.locator('.editor .block').first();
      await block.click();
      await page.keyboard.type('typed');
      await page.waitForFunction(() => document.querySelector('.editor .block')?.textContent.includes('typed'));
      await new Promise((r) => setTimeout(r, 300));
      assert.deepEqual(violations, []);
    });
  });
}
