// The built page in real Chromium: it starts under its own content security
// policy, and that policy runs no script but its own files.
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

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css' };

// The page's own build (its configuration included) into dir.
async function buildPage(dir) {
  const page = pageRoot();
  const { build } = await import(pathToFileURL(createRequire(join(page, 'package.json')).resolve('vite')).href);
  await build({ root: page, configFile: join(page, 'vite.config.ts'), logLevel: 'silent', build: { outDir: dir, emptyOutDir: true } });
}

function serve(dir) {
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
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

describe('the built page under its content security policy in Chromium', () => {
  let home;
  let browser;
  let server;
  let page;
  const violations = [];

  before(async () => {
    home = mkdtempSync(join(tmpdir(), 'oradel-csp-'));
    await buildPage(join(home, 'dist'));
    server = await serve(join(home, 'dist'));
    browser = await launchChromium(home);
    page = await browser.newPage();
    page.on('console', (m) => {
      if (/Content Security Policy/i.test(m.text())) violations.push(m.text());
    });
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
  });

  after(async () => {
    await browser?.close();
    server?.close();
    rmSync(home, { recursive: true, force: true });
  });

  it('starts: the page mounts its frame with no policy report', async () => {
    await page.waitForFunction(() => document.querySelector('#root')?.children.length > 0, null, { timeout: 20000 });
    await page.waitForSelector('.titlebar', { timeout: 20000 });
    assert.deepEqual(violations, []);
  });

  it('runs no inline script, handler attribute or data script, and reports each', async () => {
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
    // The reports reach the console on their own schedule.
    const deadline = Date.now() + 10000;
    while (violations.length < 3 && Date.now() < deadline) await new Promise((r) => setTimeout(r, 50));
    assert.equal(violations.length, 3, violations.join('\n'));
  });
});
