// Serves the editor harness to real Chromium for the editor's browser tests and benchmark.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchChromium } from '../chromium.mjs';
import { bundlePageExports } from '../bundlePage.mjs';

const INDEX = `<!doctype html>
<html><head><meta charset="utf-8"><title>editor</title>
<style>html, body { margin: 0; font-family: sans-serif; } #root { height: 100vh; overflow: auto; }</style>
</head><body><div id="root"></div>
<script type="module">
  import * as harness from './harness.mjs';
  window.harness = harness;
  window.ready = true;
</script></body></html>`;

const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=', 'base64');

/** Bundles the harness (with `extraExports` of other page files), serves it on 127.0.0.1 and starts Chromium. */
export async function startHarness({ extraExports = {} } = {}) {
  const dir = mkdtempSync(join(tmpdir(), 'oradel-editor-'));
  const bundle = await bundlePageExports(
    { 'editor/testing/EditorHarness.tsx': ['mountEditorHarness'], ...extraExports },
    dir,
    { name: 'harness.mjs', platform: 'browser' },
  );
  const files = {
    '/': ['text/html; charset=utf-8', INDEX],
    '/harness.mjs': ['text/javascript; charset=utf-8', readFileSync(bundle)],
    '/x.png': ['image/png', PNG],
  };
  const server = createServer((req, res) => {
    const file = files[new URL(req.url, 'http://127.0.0.1').pathname];
    res.writeHead(file ? 200 : 404, { 'content-type': file ? file[0] : 'text/plain', 'cache-control': 'no-store' });
    res.end(file ? file[1] : 'not found');
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const home = join(dir, 'home');
  const browser = await launchChromium(home);
  const origin = `http://127.0.0.1:${server.address().port}/`;
  const errors = [];
  return {
    errors,
    /** A fresh page with the editor mounted on `markdown`; `window.ed` is the harness control. */
    // init: a script run before the page's own (a fake bridge); filePath: the document's path.
    async open(markdown, { width = 1200, height = 900, clock = false, init, filePath = null } = {}) {
      const page = await browser.newPage({ viewport: { width, height } });
      page.on('pageerror', (e) => errors.push(String(e)));
      if (clock) await page.clock.install();
      if (init) await page.addInitScript(init);
      await page.goto(origin);
      await page.waitForFunction(() => window.ready === true);
      await page.evaluate(async ([md, path]) => {
        window.ed = await window.harness.mountEditorHarness(document.getElementById('root'), md, { filePath: path });
        window.ed.flushRendering();
      }, [markdown, filePath]);
      return page;
    },
    async close() {
      await browser.close();
      await new Promise((r) => server.close(r));
      rmSync(dir, { recursive: true, force: true });
    },
  };
}
