// Serves the hosted editor harness to real Chromium: the page's bridge calls and
// stored images are carried out by this process in a temporary folder.
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchChromium } from '../chromium.mjs';
import { bundlePageExports } from '../bundlePage.mjs';

// Images under the window shell's asset addresses cannot load in a plain browser;
// giving them a size lets them be clicked, resized and dragged like loaded ones.
const INDEX = `<!doctype html>
<html><head><meta charset="utf-8"><title>editor</title>
<style>html, body { margin: 0; font-family: sans-serif; } #root { height: 100vh; overflow: auto; }
img[src^="asset:"] { min-height: 40px; display: inline-block; }
img[src^="asset:"]:not([width]) { width: 200px; }</style>
</head><body><div id="root"></div>
<script type="module">
  import * as harness from './harness.mjs';
  window.harness = harness;
  window.ready = true;
</script></body></html>`;

const SVG = '<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100"><rect width="200" height="100" fill="#3a7"/></svg>';

export const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=', 'base64');

function stamp(d = new Date()) {
  const p = (n) => String(n).padStart(2, '0');
  return `${d.getFullYear()}${p(d.getMonth() + 1)}${p(d.getDate())}-${p(d.getHours())}${p(d.getMinutes())}${p(d.getSeconds())}`;
}

/** `extraExports`: further page files' exports, on `window.harness` beside the editor's. */
export async function startHostedHarness({ extraExports = {} } = {}) {
  const dir = mkdtempSync(join(tmpdir(), 'oradel-images-'));
  const bundleDir = join(dir, 'bundle');
  mkdirSync(bundleDir);
  const bundle = await bundlePageExports(
    { 'editor/testing/HostedEditorHarness.tsx': ['mountHostedEditor'], ...extraExports },
    bundleDir,
    { name: 'harness.mjs', platform: 'browser' },
  );
  const files = {
    '/': ['text/html; charset=utf-8', INDEX],
    '/harness.mjs': ['text/javascript; charset=utf-8', readFileSync(bundle)],
    '/big.svg': ['image/svg+xml', SVG],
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
  let n = 0;
  // One page for every case: the editor is unmounted and mounted afresh, and
  // the bridge's calls go to the current case's host.
  let page = null;
  let host = null;
  const invoke = (cmd, args) => {
    host.calls.push({ cmd, args });
    if (cmd === 'plugin:dialog|message') {
      if (host.dialogFails) return { ok: false, value: 'no dialog' };
      const [yes, no] = args.buttons.OkCancelCustom;
      return { ok: true, value: host.dialogAnswer ? yes : no };
    }
    if (cmd === 'plugin:fs|remove') {
      if (!existsSync(args.path)) return { ok: false, value: 'No such file or directory (os error 2)' };
      rmSync(args.path);
      return { ok: true, value: null };
    }
    if (cmd === 'open_url') return { ok: true, value: null };
    return { ok: false, value: `Command ${cmd} not found` };
  };
  const saveImage = (base64, type) => {
    const ext = type === 'image/jpeg' ? 'jpg' : type.startsWith('image/') ? type.slice(6).replace('svg+xml', 'svg') : 'png';
    const base = `doc-${stamp()}`;
    let name = `${base}.${ext}`;
    for (let i = 1; existsSync(join(host.docs, 'attachments', name)); i++) name = `${base}-${i}.${ext}`;
    writeFileSync(join(host.docs, 'attachments', name), Buffer.from(base64, 'base64'));
    host.saved.push(name);
    return 'attachments/' + name;
  };
  return {
    errors,
    origin,
    /**
     * The editor mounted afresh on `markdown`; the document is <folder>/docs/doc.md
     * (or unsaved with `saved: false`). Answers { page, host } where host holds the
     * folder, the calls made, and `dialogAnswer` (true: Delete) for the next question.
     */
    async open(markdown, { saved = true, saver = true, hosted = true, files: extra = {} } = {}) {
      const root = join(dir, `case-${++n}`);
      const docs = join(root, 'docs');
      mkdirSync(join(docs, 'attachments'), { recursive: true });
      for (const [rel, data] of Object.entries(extra)) {
        mkdirSync(join(root, rel, '..'), { recursive: true });
        writeFileSync(join(root, rel), data);
      }
      host = { root, docs, docPath: join(docs, 'doc.md'), calls: [], saved: [], dialogAnswer: true, dialogFails: false };
      if (!page) {
        page = await browser.newPage({ viewport: { width: 1200, height: 900 } });
        page.on('pageerror', (e) => errors.push(String(e)));
        await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin });
        await page.exposeFunction('hostInvoke', (cmd, args) => invoke(cmd, args));
        await page.exposeFunction('hostSaveImage', (base64, type) => saveImage(base64, type));
        await page.goto(origin);
        await page.waitForFunction(() => window.ready === true);
      }
      await page.mouse.up();
      await page.evaluate(
        async ([md, options]) => {
          window.ed?.unmount();
          getSelection().removeAllRanges();
          window.ed = await window.harness.mountHostedEditor(document.getElementById('root'), md, options);
        },
        [markdown, { filePath: saved ? host.docPath : null, saver, hosted }],
      );
      // Rows keep their places once every image has loaded or failed.
      await page.waitForFunction(() => [...document.images].every((i) => i.complete));
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
      return { page, host };
    },
    async close() {
      await browser.close();
      await new Promise((r) => server.close(r));
      rmSync(dir, { recursive: true, force: true });
    },
  };
}
