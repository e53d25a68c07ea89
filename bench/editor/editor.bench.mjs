// Block editor: mount of a document of 300, 1,500 and 5,000 blocks (60 KB to
// 1 MB) to first paint, one typed character to the next frame (median and 95th
// percentile over 200 keystrokes), and one undo, in real Chromium and in the
// real WebKitGTK window, each beside a plain <textarea> holding the same
// markdown in the same engine; then, freshly mounted, the document scrolled as
// by a wheel and as by dragging the scroll thumb: the frames that show a blank
// gap on screen and how far the column's height strays from its final height.
// Beside them in the same page, ProseMirror with prosemirror-markdown on the
// same markdown: the measures of sideBySide.mjs for all three, in rounds whose
// ratios are taken within the round, printed as one table at the end.
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { bundleModule, bundlePageExports } from '../../e2e/page/bundlePage.mjs';
import { startHarness } from '../../e2e/page/editor/harness.mjs';
import { Driver, isolatedEnv } from '../../e2e/window/webdriver.mjs';
import { installMiddleCaret } from './middleCaret.mjs';
import { printRatioTable } from './ratioTable.mjs';
import { scriptClockSource } from './scriptClock.mjs';
import {
  installSideBySide,
  pageArmKey,
  pageBlockCount,
  pageCaretMiddle,
  pageHistory,
  pageKeyMs,
  pageMountProseMirror,
  pagePaste,
  pageScrollPainted,
  pageSubject,
  pageUnmountProseMirror,
  pastedLines,
} from './sideBySide.mjs';

// ORADEL_BENCH_SIZES=300,5000 measures some sizes only.
const SIZES = (process.env.ORADEL_BENCH_SIZES ?? '300,1500,5000').split(',').map(Number).filter((n) => n > 0);
const KEYSTROKES = Number(process.env.ORADEL_BENCH_KEYS ?? 200);
const ROUNDS = Number(process.env.ORADEL_BENCH_ROUNDS ?? 3);
// Presses per round behind each measure of one key: the undo and redo of a
// typed key, Enter and Backspace at a paragraph's start.
const KEY_REPEATS = Number(process.env.ORADEL_BENCH_KEY_REPEATS ?? 5);

// ProseMirror for the page, one script that sets `window.BenchProseMirror`.
async function proseMirrorScript(dir) {
  const out = await bundleModule(join(import.meta.dirname, 'proseMirror/mountProseMirror.mjs'), join(dir, 'prosemirror.js'), {
    platform: 'browser',
    format: 'iife',
    globalName: 'BenchProseMirror',
  });
  return readFileSync(out, 'utf8') + '\nwindow.BenchProseMirror = BenchProseMirror;';
}

async function loadCore(dir) {
  const out = await bundlePageExports(
    { 'editor/model/block.ts': ['newBlock'], 'editor/markdown/markdownWriter.ts': ['blocksToMarkdown'] },
    dir,
    { name: 'core.mjs' },
  );
  return import(pathToFileURL(out).href);
}

// A deterministic mix of block types and inline markup, about 200 bytes per block.
function generate({ newBlock, blocksToMarkdown }, count) {
  let seed = 7;
  const rand = () => ((seed = (seed * 48271) % 2147483647) / 2147483647);
  const words = ['alpha', 'beta', '**bold words**', '`code span`', '[a link](https://example.org/x)', 'gamma', 'delta',
    '*emphasis*', 'epsilon', '~~gone~~', 'zeta', 'eta', 'theta', 'iota', 'kappa', 'lambda'];
  const sentence = (n) => Array.from({ length: n }, () => words[Math.floor(rand() * words.length)]).join(' ');
  const blocks = [];
  while (blocks.length < count) {
    const r = rand();
    if (r < 0.45) blocks.push(newBlock('p', sentence(28)));
    else if (r < 0.52) blocks.push(newBlock('h2', sentence(5)));
    else if (r < 0.67) blocks.push(newBlock('ul', sentence(18), { indent: Math.floor(rand() * 2) }));
    else if (r < 0.75) blocks.push(newBlock('ol', sentence(18)));
    else if (r < 0.82) blocks.push(newBlock('todo', sentence(14), { checked: rand() < 0.5 }));
    else if (r < 0.87) blocks.push(newBlock('quote', sentence(20)));
    else if (r < 0.9) blocks.push(newBlock('callout', sentence(20)));
    else if (r < 0.94) blocks.push(newBlock('code', `${sentence(10)}\n  ${sentence(10)}`));
    else if (r < 0.96) blocks.push(newBlock('divider', ''));
    else blocks.push(newBlock('table', '', { rows: [['a', 'b'], [sentence(6), sentence(6)], [sentence(6), sentence(6)]], align: ['left', 'right'] }));
  }
  return blocksToMarkdown(blocks);
}

// Shaped like a long README: sections of a heading, prose, a list, a long code
// block and a table, so rows differ in height far more than in `generate`.
function readmeLike() {
  const out = [];
  for (let s = 0; s < 60; s++) {
    out.push(`## Section ${s}`, `Some prose about section ${s}, `.repeat(6 + (s % 5)), `A shorter paragraph ${s}.`);
    out.push(Array.from({ length: 6 }, (_, i) => `- item ${i} of section ${s}${' with more words'.repeat(i % 3)}`).join('\n'));
    out.push('```\n' + Array.from({ length: 12 + ((s * 7) % 30) }, (_, i) => `line ${i} of the example ${s}`).join('\n') + '\n```');
    out.push(['| name | value |', '|---|---|', ...Array.from({ length: 8 }, (_, i) => `| key ${i} | value ${i} of ${s} |`)].join('\n'));
  }
  return out.join('\n\n');
}

// --- In the page (both engines). Each function is sent as source text. ---

function pageFrame() {
  window.benchFrame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
  window.benchKeys = { times: [], handlers: [], edits: [], scripts: [], start: 0, input: 0, script: 0 };
  const scriptMs = () => window.scriptClock?.ms ?? NaN;
  window.addEventListener('keydown', () => {
    window.benchKeys.start = performance.now();
    window.benchKeys.script = scriptMs();
  }, true);
  window.addEventListener('input', () => {
    const t0 = window.benchKeys.start;
    window.benchKeys.input = performance.now();
    window.benchKeys.edits.push(window.benchKeys.input - t0);
    const s0 = window.benchKeys.script;
    requestAnimationFrame(() => setTimeout(() => {
      window.benchKeys.times.push(performance.now() - t0);
      window.benchKeys.scripts.push(scriptMs() - s0);
    }, 0));
  }, true);
  // Bubbling on window: after every handler of the page has run.
  window.addEventListener('input', () => window.benchKeys.handlers.push(performance.now() - window.benchKeys.input));
}

async function pageMountTextarea(md) {
  const ta = document.createElement('textarea');
  ta.id = 'bench-textarea';
  ta.style.cssText = 'position:fixed;inset:0;width:100%;height:100%;z-index:10000';
  const t0 = performance.now();
  ta.value = md;
  document.body.append(ta);
  await window.benchFrame();
  const ms = performance.now() - t0;
  // Scrolled straight to its end, to the next frame.
  const t1 = performance.now();
  ta.scrollTop = ta.scrollHeight;
  await window.benchFrame();
  window.benchTextareaEnd = performance.now() - t1;
  ta.scrollTop = 0;
  ta.focus();
  ta.setSelectionRange(md.length >> 1, md.length >> 1);
  return ms;
}

function pageTextareaEnd() {
  return window.benchTextareaEnd;
}

async function pageUndoTextarea() {
  const t0 = performance.now();
  document.execCommand('undo');
  await window.benchFrame();
  return performance.now() - t0;
}

function pageRemoveTextarea() {
  document.getElementById('bench-textarea').remove();
  return true;
}

async function pageMountEditor(md) {
  const root = document.createElement('div');
  root.style.cssText = 'position:fixed;inset:0;overflow:auto;background:#fff;z-index:10000';
  document.body.append(root);
  const t0 = performance.now();
  const s0 = window.scriptClock?.ms ?? NaN;
  window.benchEditor = await window.EditorHarness.mountEditorHarness(root, md);
  window.benchEditorRoot = root;
  await window.benchFrame();
  const ms = performance.now() - t0;
  const script = (window.scriptClock?.ms ?? NaN) - s0;
  // The end of the document, reached by scrolling straight there: the last block's row on screen.
  const total = window.benchEditor.api().blocks.length;
  const lastId = window.benchEditor.api().blocks[total - 1].id;
  const scroller = root;
  const t1 = performance.now();
  scroller.scrollTop = scroller.scrollHeight;
  const start = performance.now();
  const lastShown = () => {
    const row = root.querySelector(`[data-block-id="${lastId}"]`);
    if (!row) return false;
    const r = row.getBoundingClientRect();
    return r.bottom > 0 && r.top < root.clientHeight;
  };
  while (!lastShown() && performance.now() - start < 60000) {
    scroller.scrollTop = scroller.scrollHeight;
    await window.benchFrame();
  }
  await window.benchFrame();
  const allRows = performance.now() - t1;
  await new Promise((r) => setTimeout(r, 1000));
  window.benchEditor.flushRendering();
  return { ms, script, allRows, blocks: total };
}

function pageUnmountEditor() {
  window.benchEditor.unmount();
  window.benchEditorRoot.remove();
  return true;
}

async function pageUndoEditor() {
  // The store renders after the call returns: wait for the page to change, then for its frame.
  const changed = new Promise((r) => {
    const mo = new MutationObserver(() => {
      mo.disconnect();
      r();
    });
    mo.observe(window.benchEditorRoot, { subtree: true, childList: true, characterData: true });
  });
  const t0 = performance.now();
  const undone = window.benchEditor.api().undo();
  if (undone) await changed;
  await window.benchFrame();
  return { ms: performance.now() - t0, undone };
}

// Scrolls a fresh editor from the top, one step a frame: by 150 px as a wheel
// does, then as a thumb dragged to the end in 120 moves. Each frame is read
// after the page's own answer to its scroll (a frame callback queued from a
// scroll listener added after the editor's), which is what that frame paints.
async function pageScrollPasses(md) {
  window.benchEditorRoot?.remove();
  const root = document.createElement('div');
  root.style.cssText = 'position:fixed;inset:0;overflow:auto;background:#fff;z-index:10000';
  document.body.append(root);
  await window.EditorHarness.mountEditorHarness(root, md);
  await window.benchFrame();
  await window.benchFrame();
  const inner = root.querySelector('.editor__inner');
  const frames = [];
  const read = () => {
    const screen = root.getBoundingClientRect();
    const col = inner.getBoundingClientRect();
    const end = Math.min(screen.bottom, col.bottom);
    const rows = [...inner.children]
      .filter((el) => el.hasAttribute('data-block-id'))
      .map((el) => el.getBoundingClientRect())
      .filter((r) => r.bottom > screen.top && r.top < end)
      .sort((a, b) => a.top - b.top);
    // The tallest stretch of the screen no row covers (margins between rows are a few px).
    let y = screen.top;
    let blank = 0;
    for (const r of rows) {
      blank = Math.max(blank, r.top - y);
      y = Math.max(y, r.bottom);
    }
    blank = Math.max(blank, end - y);
    frames.push({ blank, height: col.height });
  };
  const onScroll = () => requestAnimationFrame(read);
  root.addEventListener('scroll', onScroll, { passive: true });
  read();
  const wheelFrom = frames.length;
  for (let i = 0; i < 240; i++) {
    root.scrollTop += 150;
    await window.benchFrame();
  }
  const thumbFrom = frames.length;
  root.scrollTop = 0;
  await window.benchFrame();
  for (let i = 1; i <= 120; i++) {
    root.scrollTop = (i / 120) * (root.scrollHeight - root.clientHeight);
    await window.benchFrame();
  }
  root.removeEventListener('scroll', onScroll);
  await new Promise((r) => setTimeout(r, 500));
  const final = inner.getBoundingClientRect().height;
  const pass = (list) => ({
    frames: list.length,
    blankFrames: list.filter((f) => f.blank > 40).length,
    worstBlank: Math.max(...list.map((f) => f.blank)),
    drift: Math.max(...list.map((f) => Math.abs(f.height - final) / final)),
  });
  root.remove();
  return {
    wheel: pass(frames.slice(wheelFrom, thumbFrom)),
    thumb: pass(frames.slice(thumbFrom)),
    first: Math.abs(frames[0].height - final) / final,
    firstHeight: frames[0].height,
    final,
  };
}

// The same passes over a textarea holding the markdown: its height, which it knows from the start.
async function pageScrollTextarea(md) {
  const ta = document.createElement('textarea');
  ta.style.cssText = 'position:fixed;inset:0;width:100%;height:100%;z-index:10000';
  ta.value = md;
  document.body.append(ta);
  await window.benchFrame();
  const first = ta.scrollHeight;
  let drift = 0;
  for (let i = 1; i <= 120; i++) {
    ta.scrollTop = (i / 120) * (ta.scrollHeight - ta.clientHeight);
    await window.benchFrame();
    drift = Math.max(drift, Math.abs(ta.scrollHeight - first));
  }
  ta.remove();
  return drift / first;
}

function pageKeyCount() {
  return window.benchKeys.times.length;
}

function pageTakeKeys() {
  const { times, handlers, edits, scripts } = window.benchKeys;
  window.benchKeys.times = [];
  window.benchKeys.handlers = [];
  window.benchKeys.edits = [];
  window.benchKeys.scripts = [];
  return { times, handlers, edits, scripts };
}

const WITH_DOCUMENT = new Set([pageMountTextarea, pageMountEditor, pageMountProseMirror, pageScrollPasses, pageScrollTextarea]);

// --- Figures ---

const pct = (list, p) => {
  const s = [...list].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor((p / 100) * s.length))];
};
const ms = (x) => `${x.toFixed(1)} ms`;
const ratio = (a, b) => `×${(a / b).toFixed(1)}`;

function report(engine, r) {
  if (r.mount !== undefined) {
    console.log(`${engine}: mount of ${r.blocks} blocks to first paint ${ms(r.mount)}   (textarea ${ms(r.taMount)}, ${ratio(r.mount, r.taMount)}); of it the page's script ${ms(r.mountScript)}, the engine's own work ${ms(r.mount - r.mountScript)}`);
    console.log(`${engine}:   the same mount again in that page, its code run once before: ${ms(r.remount)}   (textarea ${ms(r.taMount)}, ${ratio(r.remount, r.taMount)}); the page's script ${ms(r.remountScript)}, the engine's own work ${ms(r.remount - r.remountScript)}`);
    console.log(`${engine}: scrolled straight to the end, the last block on screen after ${ms(r.allRows)}   (textarea scrolled to its end ${ms(r.taEnd)}, ${ratio(r.allRows, r.taEnd)})`);
    const km = pct(r.keys, 50);
    const k95 = pct(r.keys, 95);
    console.log(`${engine}: keystroke to next frame, median ${ms(km)}   (textarea ${ms(pct(r.taKeys, 50))}, ${ratio(km, pct(r.taKeys, 50))})`);
    console.log(`${engine}: keystroke to next frame, p95 ${ms(k95)}   (textarea ${ms(pct(r.taKeys, 95))}, ${ratio(k95, pct(r.taKeys, 95))})`);
    console.log(`${engine}: one undo to next frame ${ms(r.undo)}   (textarea ${ms(r.taUndo)}, ${ratio(r.undo, r.taUndo)}; keystroke median ${ms(km)}, ${ratio(r.undo, km)})`);
    console.log(`${engine}: of a keystroke, the engine's own edit up to the input event, median ${ms(pct(r.edits, 50))}   (textarea ${ms(pct(r.taEdits, 50))})`);
    console.log(`${engine}: of a keystroke, the page's input handlers, median ${ms(pct(r.handlers, 50))}`);
    // The slowest twentieth of the keys: how much of them is the page's script.
    const slow = r.keys.map((t, i) => [t, r.scripts[i]]).filter(([t]) => t >= k95);
    const slowKey = pct(slow.map(([t]) => t), 50);
    const slowScript = pct(slow.map(([, s]) => s), 50);
    console.log(`${engine}: of the slowest 5 % of keystrokes (${slow.length}), median ${ms(slowKey)}: the page's script ${ms(slowScript)}, the engine's own work ${ms(slowKey - slowScript)}   (of every keystroke: script ${ms(pct(r.scripts, 50))} of ${ms(km)})`);
  }
  if (r.scroll) {
    const pc = (x) => `${(x * 100).toFixed(1)} %`;
    const { wheel, thumb, first, firstHeight, final, taDrift } = r.scroll;
    console.log(`${engine}: scrolling a fresh column, height at the first frame ${firstHeight.toFixed(0)} px, final ${final.toFixed(0)} px (${pc(first)} off; goal <= 5 %; textarea ${pc(taDrift)})`);
    for (const [what, p] of [['wheel, 150 px a frame', wheel], ['thumb dragged to the end in 120 moves', thumb]])
      console.log(`${engine}:   ${what}: ${p.blankFrames} of ${p.frames} frames with a blank gap over 40 px, the largest ${p.worstBlank.toFixed(0)} px; height at most ${pc(p.drift)} off its final   (textarea: no gap, ${pc(taDrift)})`);
  }
  if (r.phases) {
    const parts = Object.entries(r.phases).map(([p, t]) => `${p} ${ms(t)}`).join(', ');
    console.log(`${engine}: of a keystroke in the engine's trace, mean: ${parts}`);
  }
}

// The measures of sideBySide.mjs for the editor `run` reaches through window.benchSubject.
async function sideBySide(run, press) {
  const out = {};
  const timedKey = async (name) => {
    await run(pageArmKey);
    await press(name);
    for (let n = 0; n < 4000; n++) {
      const t = await run(pageKeyMs);
      if (t !== null) return t;
      await new Promise((r) => setTimeout(r, 5));
    }
    throw new Error(`no frame after ${name}`);
  };
  out.top = await run(pageScrollPainted, 'top');
  out.end = await run(pageScrollPainted, 'end');
  // One press is one frame's luck: each measure of a key is the median of a few.
  const undoKeys = [];
  const redoKeys = [];
  for (let i = 0; i < KEY_REPEATS; i++) {
    await run(pageCaretMiddle, false);
    // Apart from the last typing, so the key is an undo step of its own.
    await new Promise((r) => setTimeout(r, 700));
    await timedKey('x');
    undoKeys.push(await run(pageHistory, {}));
    redoKeys.push(await run(pageHistory, { redo: true }));
  }
  out.undoKey = pct(undoKeys, 50);
  out.redoKey = pct(redoKeys, 50);
  const before = await run(pageBlockCount);
  await run(pageCaretMiddle, false);
  out.paste100 = await run(pagePaste, pastedLines(100));
  out.paste100Undo = await run(pageHistory, { settle: true });
  await run(pageCaretMiddle, false);
  out.paste1000 = await run(pagePaste, pastedLines(1000));
  const pasted = await run(pageBlockCount);
  if (before !== null && pasted < before + 100) throw new Error(`the paste of 1,000 lines left ${pasted} blocks of ${before}`);
  await run(pageHistory, { settle: true });
  // Each press from a fresh caret.
  const pressedAtStart = async (name) => {
    const times = [];
    for (let i = 0; i < KEY_REPEATS; i++) {
      await run(pageCaretMiddle, true);
      times.push(await timedKey(name));
    }
    return pct(times, 50);
  };
  out.enter = await pressedAtStart('Enter');
  out.backspace = await pressedAtStart('Backspace');
  return out;
}

// run(fn, ...args) runs a page function; press(key) sends one real key press.
async function measure(run, press) {
  await run(pageFrame);
  await run(`() => { ${installMiddleCaret} ${installSideBySide} }`);
  const r = {};
  const typeAll = async () => {
    // Only these keys: the edits measured before them fire input events too.
    await run(pageTakeKeys);
    for (let i = 0; i < KEYSTROKES; i++) {
      await press('x');
      for (let n = 0; n < 200 && (await run(pageKeyCount)) < i + 1; n++) await new Promise((res) => setTimeout(res, 5));
    }
    return run(pageTakeKeys);
  };
  r.taMount = await run(pageMountTextarea);
  r.taEnd = await run(pageTextareaEnd);
  ({ times: r.taKeys, edits: r.taEdits } = await typeAll());
  r.taUndo = await run(pageUndoTextarea);
  await run(pageSubject, 'textarea');
  r.taSide = await sideBySide(run, press);
  await run(pageRemoveTextarea);
  // The first mount runs the editor's code for the first time in this page;
  // the second, on a fresh column, runs it again as every later open does.
  const first = await run(pageMountEditor);
  r.mount = first.ms;
  r.mountScript = first.script;
  r.firstAllRows = first.allRows;
  await run(pageUnmountEditor);
  const mounted = await run(pageMountEditor);
  r.remount = mounted.ms;
  r.remountScript = mounted.script;
  r.allRows = mounted.allRows;
  r.blocks = mounted.blocks;
  await run(pageSubject, 'editor');
  await run(pageCaretMiddle, false);
  ({ times: r.keys, handlers: r.handlers, edits: r.edits, scripts: r.scripts } = await typeAll());
  const undo = await run(pageUndoEditor);
  if (!undo.undone) throw new Error('undo found nothing to undo');
  r.undo = undo.ms;
  r.side = await sideBySide(run, press);
  await run(pageUnmountEditor);
  // ProseMirror, its code run for the first time in this page as the editor's first mount.
  const pm = await run(pageMountProseMirror);
  r.pmMount = pm.ms;
  r.pmAllRows = pm.allRows;
  await run(pageSubject, 'prosemirror');
  await run(pageCaretMiddle, false);
  ({ times: r.pmKeys } = await typeAll());
  r.pmSide = await sideBySide(run, press);
  await run(pageUnmountProseMirror);
  return r;
}

// Where a keystroke's time goes in Chromium, from the engine's own trace.
const PHASES = { UpdateLayoutTree: 'style', Layout: 'layout', PrePaint: 'pre-paint', Paint: 'paint', FunctionCall: 'script, with the layouts it forces' };

async function tracePhases(page, keys = 30) {
  const cdp = await page.context().newCDPSession(page);
  const events = [];
  cdp.on('Tracing.dataCollected', (d) => events.push(...d.value));
  const complete = new Promise((r) => cdp.once('Tracing.tracingComplete', r));
  await cdp.send('Tracing.start', { categories: 'devtools.timeline', transferMode: 'ReportEvents' });
  for (let i = 0; i < keys; i++) {
    await page.keyboard.press('x');
    await page.evaluate(() => window.benchFrame());
  }
  await cdp.send('Tracing.end');
  await complete;
  const sums = Object.fromEntries(Object.values(PHASES).map((p) => [p, 0]));
  for (const e of events) if (e.ph === 'X' && PHASES[e.name]) sums[PHASES[e.name]] += e.dur / 1000 / keys;
  return sums;
}

// Only the scroll passes, for a document that is scrolled and not typed in.
async function scrollOnly(run) {
  await run(pageFrame);
  const r = { scroll: await run(pageScrollPasses) };
  r.scroll.taDrift = await run(pageScrollTextarea);
  return r;
}

async function chromiumRun(md, pmScript, { onlyScroll = false, full = true } = {}) {
  const h = await startHarness();
  try {
    const page = await h.open('', { init: scriptClockSource });
    await page.evaluate(() => {
      window.EditorHarness = window.harness;
      document.getElementById('root').remove();
    });
    const run = (fn, arg) => page.evaluate(`(${fn})(${JSON.stringify(arg ?? null)})`);
    if (onlyScroll) return await scrollOnly(async (fn, arg) => run(fn, WITH_DOCUMENT.has(fn) ? md : arg));
    await page.addScriptTag({ content: pmScript });
    const r = await measure(async (fn, arg) => run(fn, WITH_DOCUMENT.has(fn) ? md : arg),
      (key) => page.keyboard.press(key));
    if (full) {
      r.phases = await tracePhases(page);
      Object.assign(r, await scrollOnly(async (fn, arg) => run(fn, WITH_DOCUMENT.has(fn) ? md : arg)));
    }
    if (h.errors.length) throw new Error(h.errors.join('\n'));
    return r;
  } finally {
    await h.close();
  }
}

const WEBDRIVER_KEYS = { Enter: '\uE007', Backspace: '\uE003' };

async function webkitRun(md, dir, pmScript, { onlyScroll = false, full = true } = {}) {
  const bin = process.env.ORADEL_BIN;
  if (!bin || !existsSync(bin)) {
    console.log(`webkitgtk: skipped, no program at ${bin}`);
    return null;
  }
  const iife = await bundlePageExports(
    { 'editor/testing/EditorHarness.tsx': ['mountEditorHarness'] },
    dir,
    { name: 'harness.js', platform: 'browser', format: 'iife', globalName: 'EditorHarness' },
  );
  const home = isolatedEnv();
  const driver = await Driver.start(home.env);
  try {
    await driver.newSession(bin, ['--automation']);
    await driver.waitFor(async () => (await driver.title()) === 'Oradel', 'the page');
    // Mounting a long document waits for every row, which takes longer than WebDriver's default.
    await driver.request('POST', `/session/${driver.session}/timeouts`, { script: 300000 });
    // The clock goes in before the harness's code, so its callbacks all pass through it.
    await driver.execute(scriptClockSource);
    await driver.execute(readFileSync(iife, 'utf8') + '\nwindow.EditorHarness = EditorHarness;');
    await driver.execute(pmScript);
    const run = (fn, arg) =>
      driver.executeAsync(
        `const done = arguments[arguments.length - 1];
         Promise.resolve((${fn})(arguments[0])).then(done, (e) => done({ error: String(e) }));`,
        [WITH_DOCUMENT.has(fn) ? md : arg ?? null],
      );
    if (onlyScroll) return await scrollOnly(run);
    const press = async (key) => {
      const value = WEBDRIVER_KEYS[key] ?? key;
      await driver.request('POST', `/session/${driver.session}/actions`, {
        actions: [{ type: 'key', id: 'kb', actions: [{ type: 'keyDown', value }, { type: 'keyUp', value }] }],
      });
    };
    const r = await measure(run, press);
    return full ? Object.assign(r, await scrollOnly(run)) : r;
  } finally {
    await driver.stop();
    home.cleanup();
  }
}

const dir = mkdtempSync(join(tmpdir(), 'oradel-bench-editor-'));
try {
  const core = await loadCore(dir);
  const pmScript = await proseMirrorScript(dir);
  console.log('goals: first paint <= 2x the textarea (<= 250 ms at 300 blocks in WebKitGTK); keystroke median <= 16 ms, p95 <= 33 ms; one undo <= 2x the keystroke median');
  // ORADEL_BENCH_ENGINES=chromium (or webkitgtk) measures one engine only.
  const engines = (process.env.ORADEL_BENCH_ENGINES ?? 'chromium,webkitgtk').split(',');
  // ORADEL_BENCH_README=0 leaves out the README-shaped document's scroll passes.
  if (process.env.ORADEL_BENCH_README !== '0') {
    const md = readmeLike();
    console.log(`document: shaped like a README, ${(Buffer.byteLength(md) / 1e6).toFixed(2)} MB, scrolled only`);
    if (engines.includes('chromium')) report('chromium', await chromiumRun(md, pmScript, { onlyScroll: true }));
    if (engines.includes('webkitgtk')) {
      const wk = await webkitRun(md, dir, pmScript, { onlyScroll: true });
      if (wk) report('webkitgtk', wk);
    }
  }
  // Every round measures the three editors one after another in one page, so
  // a ratio compares figures taken under the same load.
  const rounds = [];
  for (const size of SIZES) {
    const md = generate(core, size);
    if (process.env.ORADEL_BENCH_SAVE) writeFileSync(`${process.env.ORADEL_BENCH_SAVE}.${size}.md`, md);
    for (let round = 1; round <= ROUNDS; round++) {
      const full = round === 1;
      console.log(`document: ${size} blocks, ${(Buffer.byteLength(md) / 1e6).toFixed(2)} MB, round ${round} of ${ROUNDS}`);
      if (engines.includes('chromium')) {
        const r = await chromiumRun(md, pmScript, { full });
        report('chromium', r);
        rounds.push({ engine: 'chromium', size, r });
      }
      if (engines.includes('webkitgtk')) {
        const r = await webkitRun(md, dir, pmScript, { full });
        if (r) {
          report('webkitgtk', r);
          rounds.push({ engine: 'webkitgtk', size, r });
        }
      }
    }
    // Each size's rows as soon as its rounds end: a long run shows what it has.
    printRatioTable(rounds.filter((x) => x.size === size));
  }
  if (SIZES.length > 1) printRatioTable(rounds);
} catch (e) {
  console.error(e);
  process.exitCode = 1;
} finally {
  rmSync(dir, { recursive: true, force: true });
}
