// Block editor: a burst of 500 key presses (typed characters, Enter and
// Backspace) in a 5,000-block document, each key press to the next frame
// (median and 95th percentile per kind of key), in real Chromium and in the real
// WebKitGTK window, beside the same keys in a plain <textarea> holding the same
// markdown in the same engine.
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { bundlePageExports } from '../../e2e/page/bundlePage.mjs';
import { startHarness } from '../../e2e/page/editor/harness.mjs';
import { Driver, isolatedEnv } from '../../e2e/window/webdriver.mjs';
import { installMiddleCaret } from './middleCaret.mjs';

const BLOCKS = 5000;
// Ten keys, fifty times: type, split the block, remove the new empty block, type and delete.
const CYCLE = ['a', 'b', 'c', 'd', 'e', 'f', 'Enter', 'Backspace', 'g', 'Backspace'];
const KEYS = Array.from({ length: Number(process.env.ORADEL_BURST_CYCLES ?? 50) }, () => CYCLE).flat();

async function documentOf(dir) {
  const out = await bundlePageExports(
    { 'editor/model/block.ts': ['newBlock'], 'editor/markdown/markdownWriter.ts': ['blocksToMarkdown'] },
    dir,
    { name: 'core.mjs' },
  );
  const { newBlock, blocksToMarkdown } = await import(pathToFileURL(out).href);
  const words = ['alpha', '**bold words**', '`code`', '[a link](https://example.org/x)', 'beta', '*emphasis*', 'gamma', 'delta'];
  const sentence = (i, n) => Array.from({ length: n }, (_, k) => words[(i * 7 + k * 3) % words.length]).join(' ');
  const blocks = Array.from({ length: BLOCKS }, (_, i) => {
    if (i % 10 === 3) return newBlock('h2', sentence(i, 5));
    if (i % 10 === 5) return newBlock('ul', sentence(i, 18));
    if (i % 10 === 7) return newBlock('code', `${sentence(i, 8)}\n  ${sentence(i, 8)}`);
    return newBlock('p', sentence(i, 28));
  });
  return blocksToMarkdown(blocks);
}

// --- In the page (both engines); each function is sent as source text. ---

function pageSetup() {
  window.burst = { samples: [], t0: 0, kind: '' };
  document.addEventListener('keydown', (e) => {
    const b = window.burst;
    b.t0 = performance.now();
    const kind = e.key.length === 1 ? 'character' : e.key;
    requestAnimationFrame(() => setTimeout(() => b.samples.push([kind, performance.now() - b.t0]), 0));
  }, true);
}

async function pageTextarea(md) {
  const ta = document.createElement('textarea');
  ta.id = 'burst-textarea';
  ta.style.cssText = 'position:fixed;inset:0;width:100%;height:100%;z-index:10000';
  ta.value = md;
  document.body.append(ta);
  ta.focus();
  ta.setSelectionRange(md.length >> 1, md.length >> 1);
  await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
  return true;
}

async function pageEditor(md) {
  document.getElementById('burst-textarea')?.remove();
  const root = document.createElement('div');
  root.style.cssText = 'position:fixed;inset:0;overflow:auto;background:#fff;z-index:10000';
  document.body.append(root);
  const ed = await window.BurstHarness.mountEditorHarness(root, md);
  // The idle rendering of a long document ends before the keys are measured.
  await new Promise((r) => setTimeout(r, 3000));
  ed.flushRendering();
  await window.caretInMiddleParagraph(root);
  window.burstEditor = ed;
  return ed.api().blocks.length;
}

function pageCount() {
  return window.burst.samples.length;
}

function pageTake() {
  const s = window.burst.samples;
  window.burst.samples = [];
  return s;
}

function pageBlockCount() {
  return window.burstEditor.api().blocks.length;
}

// --- Figures ---

const pct = (list, p) => {
  const s = [...list].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor((p / 100) * s.length))];
};
const ms = (x) => `${x.toFixed(1)} ms`;

function report(engine, editor, floor) {
  for (const kind of ['character', 'Enter', 'Backspace']) {
    const e = editor.filter(([k]) => k === kind).map(([, t]) => t);
    const f = floor.filter(([k]) => k === kind).map(([, t]) => t);
    const [m, p] = [pct(e, 50), pct(e, 95)];
    const [fm, fp] = [pct(f, 50), pct(f, 95)];
    console.log(`${engine}: burst ${kind} (${e.length}) to next frame, median ${ms(m)} p95 ${ms(p)}   (textarea median ${ms(fm)} p95 ${ms(fp)}, ×${(m / fm).toFixed(1)} / ×${(p / fp).toFixed(1)})`);
  }
}

async function measure(run, press, md) {
  await run(pageSetup);
  const burst = async () => {
    for (let i = 0; i < KEYS.length; i++) {
      await press(KEYS[i]);
      for (let n = 0; n < 400 && (await run(pageCount)) < i + 1; n++) await new Promise((r) => setTimeout(r, 5));
    }
    return run(pageTake);
  };
  await run(pageTextarea, md);
  const floor = await burst();
  const before = await run(pageEditor, md);
  const editor = await burst();
  // Each cycle adds a block and removes it again: the document ends as it began.
  const after = await run(pageBlockCount);
  if (after !== before) throw new Error(`the burst left ${after} blocks of ${before}`);
  return { editor, floor };
}

async function chromiumRun(md) {
  const h = await startHarness();
  try {
    const page = await h.open('');
    await page.evaluate(() => {
      window.BurstHarness = window.harness;
      document.getElementById('root').remove();
    });
    await page.evaluate(installMiddleCaret);
    const run = (fn, arg) => page.evaluate(`(${fn})(${JSON.stringify(arg ?? null)})`);
    const r = await measure(run, (key) => page.keyboard.press(key), md);
    if (h.errors.length) throw new Error(h.errors.join('\n'));
    return r;
  } finally {
    await h.close();
  }
}

const WEBDRIVER_KEYS = { Enter: '\uE007', Backspace: '\uE003' };

async function webkitRun(md, dir) {
  const bin = process.env.ORADEL_BIN;
  if (!bin || !existsSync(bin)) {
    console.log(`webkitgtk: skipped, no program at ${bin}`);
    return null;
  }
  const iife = await bundlePageExports(
    { 'editor/testing/EditorHarness.tsx': ['mountEditorHarness'] },
    dir,
    { name: 'harness.js', platform: 'browser', format: 'iife', globalName: 'BurstHarness' },
  );
  const home = isolatedEnv();
  const driver = await Driver.start(home.env);
  try {
    await driver.newSession(bin, ['--automation']);
    await driver.waitFor(async () => (await driver.title()) === 'Oradel', 'the page');
    await driver.execute(readFileSync(iife, 'utf8') + '\nwindow.BurstHarness = BurstHarness;' + installMiddleCaret);
    const run = (fn, arg) =>
      driver.executeAsync(
        `const done = arguments[arguments.length - 1];
         Promise.resolve((${fn})(arguments[0])).then(done, (e) => done({ error: String(e) }));`,
        [arg ?? null],
      );
    const press = async (key) => {
      const value = WEBDRIVER_KEYS[key] ?? key;
      await driver.request('POST', `/session/${driver.session}/actions`, {
        actions: [{ type: 'key', id: 'kb', actions: [{ type: 'keyDown', value }, { type: 'keyUp', value }] }],
      });
    };
    return await measure(run, press, md);
  } finally {
    await driver.stop();
    home.cleanup();
  }
}

const dir = mkdtempSync(join(tmpdir(), 'oradel-bench-burst-'));
try {
  const md = await documentOf(dir);
  console.log(`document: ${BLOCKS} blocks, ${(Buffer.byteLength(md) / 1e6).toFixed(2)} MB; ${KEYS.length} keys; target: key to frame <= 16 ms in both engines`);
  const engines = (process.env.ORADEL_BENCH_ENGINES ?? 'chromium,webkitgtk').split(',');
  if (engines.includes('chromium')) {
    const r = await chromiumRun(md);
    report('chromium', r.editor, r.floor);
  }
  if (engines.includes('webkitgtk')) {
    const r = await webkitRun(md, dir);
    if (r) report('webkitgtk', r.editor, r.floor);
  }
} catch (e) {
  console.error(e);
  process.exitCode = 1;
} finally {
  rmSync(dir, { recursive: true, force: true });
}
