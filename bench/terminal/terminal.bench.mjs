// The terminal panel and the editor-state reports in the real window:
// - cat of a large file shown in the panel, beside the same bytes written
//   straight into an xterm.js instance in the same engine (the page's floor),
//   and the peak memory of the program with its web processes meanwhile,
//   beside the same for the floor;
// - keystroke to echo on screen in a shell, real key presses, beside the
//   editor's keystroke to next frame at 300 blocks in the same window, with the
//   stages of the echo and a bare command round trip;
// - the main thread's longest stall while 1 MB editor-state reports go on
//   (the page's command round trip and frames, and the GTK thread alone),
//   beside the same probes idle; reports applied while typing fast in a
//   1 MB / 5,000-block document.
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync, openSync, writeSync, closeSync } from 'node:fs';
import { existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { bundlePageExports } from '../../e2e/page/bundlePage.mjs';
import { Driver, childPids, isolatedEnv } from '../../e2e/window/webdriver.mjs';
import { installMiddleCaret } from '../editor/middleCaret.mjs';

const binary = process.env.ORADEL_BIN ?? path.join(process.env.ORADEL_BUILD ?? 'build', 'oradel');
const CAT_MB = Number(process.env.TERMINAL_CAT_MB ?? 200);
if (!existsSync(binary)) {
  console.log(`terminal: skipped (no ${binary})`);
  process.exit(0);
}

const LINE = 'The quick brown fox jumps over the lazy dog; 0123456789 abcdefghijklmnopqrstuvw\n';
const work = mkdtempSync(path.join(tmpdir(), 'oradel-bench-terminal-'));
const bigFile = path.join(work, 'big.txt');
{
  const chunk = LINE.repeat(Math.floor((1 << 20) / LINE.length));
  const fd = openSync(bigFile, 'w');
  let written = 0;
  while (written < CAT_MB * 1e6) written += writeSync(fd, chunk);
  closeSync(fd);
}
const catBytes = readFileSync(bigFile).length;

const blocks = [];
for (let i = 0; blocks.join('\n\n').length < 1 << 20; i++)
  blocks.push(`Paragraph ${i}: ` + 'lorem ipsum dolor sit amet '.repeat(7 + (i % 3)));
const docPath = path.join(work, 'big.md');
writeFileSync(docPath, blocks.slice(0, Math.max(5000, blocks.length)).join('\n\n'));
const smallDocPath = path.join(work, 'small.md');
writeFileSync(smallDocPath, blocks.slice(0, 300).join('\n\n'));
const KEYS = 60;

function rssKiB(pid) {
  try {
    const m = /VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
    return m ? Number(m[1]) : 0;
  } catch {
    return 0;
  }
}
function treeRss(pid, parts) {
  let total = rssKiB(pid);
  if (parts) parts[pid] = Math.max(parts[pid] ?? 0, total);
  for (const child of childPids(pid)) total += treeRss(child, parts);
  return total;
}
const processName = (pid) => {
  try {
    return readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
  } catch {
    return String(pid);
  }
};
const quantile = (xs, q) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(q * xs.length))];

const home = isolatedEnv();
const driver = await Driver.start({ ...home.env, SHELL: '/bin/bash' });
const openWindow = async (doc) => {
  await driver.newSession(binary, ['--automation', doc]);
  await driver.request('POST', `/session/${driver.session}/window/rect`, { width: 1400, height: 900 });
  await driver.request('POST', `/session/${driver.session}/timeouts`, { script: 900000 });
  // The rows are built once their count stays put.
  let count = -1;
  let since = Date.now();
  await driver.waitFor(async () => {
    const now = await driver.execute(`return document.querySelectorAll('.editor .block').length`);
    if (now !== count) [count, since] = [now, Date.now()];
    return now > 0 && Date.now() - since > 1000;
  }, 'the document', 60000);
};
// One real key press; the page's probe counts what it measured.
const pressKey = (value) =>
  driver.request('POST', `/session/${driver.session}/actions`, {
    actions: [{ type: 'key', id: 'kb', actions: [{ type: 'keyDown', value }, { type: 'keyUp', value }] }],
  });
const typeMeasured = async (value, count) => {
  for (let i = 0; i < KEYS; i++) {
    await pressKey(value);
    await driver.waitFor(async () => (await driver.execute(count)) > i, 'the key to be measured', 10000);
  }
};
const figures = (xs) => `median ${quantile(xs, 0.5).toFixed(1)} ms, p95 ${quantile(xs, 0.95).toFixed(1)} ms`;
try {
  await driver.newSession(binary, ['--automation']);
  await driver.waitFor(async () => (await driver.title()) === 'Oradel', 'the page');
  await driver.request('POST', `/session/${driver.session}/timeouts`, { script: 900000 });

  // --- the reference: the editor's keystroke to next frame at 300 blocks ---
  // Measured as the editor benchmark does: the block editor on its own over the
  // page, in a window of its own so that nothing of it runs on afterwards.
  const harness = await bundlePageExports(
    { 'editor/testing/EditorHarness.tsx': ['mountEditorHarness'] },
    work,
    { name: 'harness.js', platform: 'browser', format: 'iife', globalName: 'EditorHarness' },
  );
  await driver.execute(readFileSync(harness, 'utf8') + '\nwindow.EditorHarness = EditorHarness;' + installMiddleCaret + ' return true;');
  await driver.executeAsync(
    `const [markdown, done] = arguments;
     const root = document.createElement('div');
     root.style.cssText = 'position:fixed;inset:0;overflow:auto;background:#fff;z-index:10000';
     document.body.append(root);
     window.EditorHarness.mountEditorHarness(root, markdown).then(async () => {
       await new Promise((r) => setTimeout(r, 1000));
       const keys = (window.__benchKeys = { times: [], start: 0 });
       addEventListener('keydown', () => (keys.start = performance.now()), true);
       addEventListener('input', () => {
         const t0 = keys.start;
         requestAnimationFrame(() => setTimeout(() => keys.times.push(performance.now() - t0), 0));
       }, true);
       await window.caretInMiddleParagraph(root);
       done();
     });`,
    [readFileSync(smallDocPath, 'utf8')],
  );
  await typeMeasured('x', `return window.__benchKeys.times.length`);
  const editorKeys = await driver.execute(`return window.__benchKeys.times`);
  await driver.request('DELETE', `/session/${driver.session}`);
  await openWindow(smallDocPath);
  const program = driver.programPid();

  // Start the default shell in the panel.
  await driver.execute(`document.querySelector('.titlebar__menu-wrap > button[title="Terminal (Ctrl+\`)"]').click()`);
  await driver.execute(`document.querySelector('.titlebar__menu-wrap:has(> button[title="Terminal (Ctrl+\`)"]) .titlebar__menu-item').click()`);
  await driver.waitFor(async () => driver.execute(`return document.querySelector('.terminal')?.dataset.session === 'running'`), 'the shell');
  await new Promise((r) => setTimeout(r, 1500));

  // --- cat into the panel ---
  const idleParts = {};
  const idle = treeRss(program, idleParts);
  const peakParts = {};
  let peak = idle;
  const sampler = setInterval(() => (peak = Math.max(peak, treeRss(program, peakParts))), 100);
  const panel = await driver.executeAsync(
    `const [file, done] = arguments;
     const rows = document.querySelector('.terminal .xterm-rows');
     const start = performance.now();
     window.__ORADEL__.invoke('pty_write', { data: 'clear; cat ' + file + '; echo END-$((40+2))\\r' });
     const poll = setInterval(() => {
       if (rows.textContent.includes('END-42')) { clearInterval(poll); done(performance.now() - start); }
     }, 20);`,
    [bigFile],
  );
  clearInterval(sampler);

  // --- the same bytes straight into an xterm.js instance in this engine ---
  const dir = mkdtempSync(path.join(work, 'xterm-'));
  const bundle = await bundlePageExports({ 'node_modules/@xterm/xterm/lib/xterm.mjs': ['Terminal'] }, dir, { platform: 'browser' });
  const code = readFileSync(bundle, 'utf8').replace(/export\s*\{\s*([\w$]+)(?:\s+as\s+Terminal)?\s*\};?\s*$/, 'window.__benchXterm = $1;');
  await driver.execute(code + '\nreturn true;');
  const css = readFileSync(path.join(process.env.ORADEL_ROOT ?? '.', 'page/node_modules/@xterm/xterm/css/xterm.css'), 'utf8');
  let floorPeak = 0;
  const floorSampler = setInterval(() => (floorPeak = Math.max(floorPeak, treeRss(program))), 100);
  const floor = await driver.executeAsync(
    `const [css, line, total, done] = arguments;
     const style = document.createElement('style'); style.textContent = css; document.head.append(style);
     const host = document.createElement('div');
     host.style.cssText = 'position:fixed;left:0;bottom:0;width:1380px;height:240px;z-index:9999;background:#1e1e1e';
     document.body.append(host);
     const term = new window.__benchXterm({ fontFamily: "'JetBrains Mono', monospace", fontSize: 13, lineHeight: 1.3 });
     term.open(host);
     const chunk = line.repeat(Math.floor(65536 / line.length));
     let sent = 0, pending = 0;
     const start = performance.now();
     const pump = () => {
       while (pending < 8 && sent < total) {
         pending++; sent += chunk.length;
         term.write(chunk, () => {
           pending--;
           if (sent >= total && pending === 0) { const ms = performance.now() - start; term.dispose(); host.remove(); done(ms); }
           else pump();
         });
       }
     };
     pump();`,
    [css, LINE, catBytes],
  );
  clearInterval(floorSampler);
  const mbps = (ms) => catBytes / 1e6 / (ms / 1000);
  console.log(
    `terminal: cat ${(catBytes / 1e6).toFixed(0)} MB in the panel ${mbps(panel).toFixed(1)} MB/s; ` +
      `straight into xterm.js ${mbps(floor).toFixed(1)} MB/s; ratio ${(floor / panel).toFixed(2)} (target >= 0.9)`,
  );
  console.log(
    `terminal: memory of the program and its web processes idle ${(idle / 1024).toFixed(0)} MiB, ` +
      `peak during cat ${(peak / 1024).toFixed(0)} MiB, +${((peak - idle) / 1024).toFixed(0)} MiB (target < 64); by process: ` +
      Object.keys(peakParts)
        .map((pid) => `${processName(pid)} +${(((peakParts[pid] ?? 0) - (idleParts[pid] ?? 0)) / 1024).toFixed(0)}`)
        .join(', ') +
      `; the same bytes straight into xterm.js, after it: peak +${((floorPeak - idle) / 1024).toFixed(0)} MiB above the same idle`,
  );

  // --- keystroke to echo ---
  // Each stage from the key's keydown: the echo's "pty:data" reaching the page,
  // the emulator's rows changing (its render, on an animation frame), and the
  // task after that frame, when the echo is on screen.
  await driver.execute(
    `const bridge = window.__ORADEL__;
     const rows = document.querySelector('.terminal .xterm-rows');
     const probe = (window.__benchEcho = { start: 0, data: 0, rows: 0, arrived: [], rendered: [], shown: [] });
     addEventListener('keydown', () => Object.assign(probe, { start: performance.now(), data: 0, rows: 0 }), true);
     bridge.addListener('pty:data', () => { if (probe.start && !probe.data) probe.data = performance.now(); });
     new MutationObserver(() => {
       if (!probe.start || !probe.data || probe.rows) return;
       probe.rows = performance.now();
       setTimeout(() => {
         probe.arrived.push(probe.data - probe.start);
         probe.rendered.push(probe.rows - probe.start);
         probe.shown.push(performance.now() - probe.start);
         probe.start = 0;
       }, 0);
     }).observe(rows, { subtree: true, childList: true, characterData: true });
     document.querySelector('.terminal .xterm-helper-textarea').focus();
     bridge.invoke('pty_write', { data: 'clear\\r' });`,
  );
  await new Promise((r) => setTimeout(r, 500));
  await typeMeasured('q', `return window.__benchEcho.shown.length`);
  const echo = await driver.execute(`return window.__benchEcho`);
  await driver.execute(`window.__ORADEL__.invoke('pty_write', { data: '\\x15' })`);
  const trips = await driver.executeAsync(
    `const done = arguments[0];
     (async () => {
       const trips = [];
       for (let i = 0; i < ${KEYS}; i++) {
         const t = performance.now();
         await window.__ORADEL__.invoke('ide_port', {});
         trips.push(performance.now() - t);
         await new Promise((r) => setTimeout(r, 10));
       }
       done(trips);
     })();`,
  );
  // The engine's own share: a frame asked for at a random moment comes after this.
  const frameWaits = await driver.executeAsync(
    `const done = arguments[0];
     (async () => {
       const waits = [];
       for (let i = 0; i < ${KEYS}; i++) {
         await new Promise((r) => setTimeout(r, 10 + Math.random() * 40));
         const t = performance.now();
         await new Promise((r) => requestAnimationFrame(r));
         waits.push(performance.now() - t);
       }
       done(waits);
     })();`,
  );
  const ratio = quantile(echo.shown, 0.5) / quantile(editorKeys, 0.5);
  console.log(
    `terminal: keystroke to echo on screen ${figures(echo.shown)}; ` +
      `the editor's keystroke to next frame at 300 blocks in this window ${figures(editorKeys)}; ` +
      `ratio of medians ${ratio.toFixed(2)} (target <= 2)`,
  );
  console.log(
    `terminal: of the echo, from the keydown: its "pty:data" at the page ${figures(echo.arrived)}, ` +
      `the emulator's rows changed ${figures(echo.rendered)}; bare command round trip ${figures(trips)}; ` +
      `an animation frame asked for at a random moment comes after ${figures(frameWaits)}`,
  );

  // The rest wants the 1 MB document open.
  await driver.request('DELETE', `/session/${driver.session}`);
  await openWindow(docPath);

  // --- the main thread while 1 MB reports arrive ---
  // The driver's window-rect command is answered on the program's GTK main
  // thread without the page, so its longest round trip is that thread's stall.
  const windowRectProbe = (startAfterMs, ms) =>
    (async () => {
      await new Promise((r) => setTimeout(r, startAfterMs));
      let worst = 0;
      const end = performance.now() + ms;
      while (performance.now() < end) {
        const t = performance.now();
        await driver.request('GET', `/session/${driver.session}/window/rect`);
        worst = Math.max(worst, performance.now() - t);
        await new Promise((r) => setTimeout(r, 5));
      }
      return worst;
    })();
  const gtkIdle = await windowRectProbe(0, 2000);
  const gtkBusyProbe = windowRectProbe(2500, 2000);
  const stall = await driver.executeAsync(
    `const [markdown, done] = arguments;
     const bridge = window.__ORADEL__;
     const probe = async (ms, busy) => {
       let worst = 0, reports = 0, stop = false, frameGap = 0, lastFrame = performance.now();
       const frame = () => { const t = performance.now(); frameGap = Math.max(frameGap, t - lastFrame); lastFrame = t; if (!stop) requestAnimationFrame(frame); };
       requestAnimationFrame(frame);
       const loop = async () => { while (!stop) { await bridge.invoke('ide_update_state', { markdown: markdown + reports, filePath: '/x.md' }); reports++; } };
       const running = busy ? loop() : Promise.resolve();
       const end = performance.now() + ms;
       while (performance.now() < end) {
         const t = performance.now();
         await bridge.invoke('ide_port', {});
         worst = Math.max(worst, performance.now() - t);
         await new Promise((r) => setTimeout(r, 2));
       }
       stop = true;
       await running;
       return { worst, reports, frameGap };
     };
     (async () => done({ idle: await probe(2000, false), busy: await probe(3000, true) }))().catch((e) => done({ error: String(e) }));`,
    [readFileSync(docPath, 'utf8')],
  );
  const gtkBusy = await gtkBusyProbe;
  if (stall.error) throw new Error(stall.error);
  console.log(
    `terminal: 1 MB editor-state reports back to back, ${(stall.busy.reports / 3).toFixed(1)}/s: longest command round trip (main thread) ${stall.busy.worst.toFixed(1)} ms, ` +
      `longest page frame gap ${stall.busy.frameGap.toFixed(1)} ms; idle ${stall.idle.worst.toFixed(1)} ms and ${stall.idle.frameGap.toFixed(1)} ms (target: no stall over 16 ms)`,
  );
  console.log(
    `terminal: GTK main thread alone (the driver's window-rect round trip) longest ${gtkBusy.toFixed(1)} ms during those reports, ` +
      `${gtkIdle.toFixed(1)} ms idle (target: no stall over 16 ms)`,
  );

  // --- typing fast in the 1 MB document ---
  const lock = (() => {
    const dir = path.join(home.root, '.claude', 'ide');
    const name = readdirSync(dir).find((f) => f.endsWith('.lock'));
    return Number(name.slice(0, -5));
  })();
  const health = async () => (await (await fetch(`http://127.0.0.1:${lock}/health`)).json()).markdown_length;
  await driver.execute(`[...document.querySelectorAll('button')].find((b) => b.textContent === 'Markdown').click()`);
  await driver.waitFor(async () => driver.execute(`return !!document.querySelector('.md-editor__textarea')`), 'text mode');
  const element = Object.values(
    await driver.request('POST', `/session/${driver.session}/element`, { using: 'css selector', value: '.md-editor__textarea' }),
  )[0];
  let changes = 0;
  let last = await health();
  let polling = true;
  const poller = (async () => {
    while (polling) {
      const now = await health();
      if (now !== last) changes++;
      last = now;
      await new Promise((r) => setTimeout(r, 10));
    }
  })();
  const typed = 'typing fast in a large document '.repeat(4);
  const t0 = Date.now();
  await driver.request('POST', `/session/${driver.session}/element/${element}/value`, { text: typed });
  const typingMs = Date.now() - t0;
  await new Promise((r) => setTimeout(r, 500));
  polling = false;
  await poller;
  console.log(
    `terminal: typing ${typed.length} keys in ${typingMs} ms into a ${(readFileSync(docPath).length / 1e6).toFixed(1)} MB document: ` +
      `${changes} editor-state reports applied (${(changes / ((typingMs + 500) / 1000)).toFixed(1)}/s), one per keystroke would be ${typed.length}`,
  );
} finally {
  await driver.stop();
  home.cleanup();
  rmSync(work, { recursive: true, force: true });
}
