// The workspace in the real window: opening a document of 300, 1,500 and 5,000
// blocks (60 KB to 1 MB) from the sidebar to the first frame that shows it,
// switching between two such tabs, and the end of the document reached by scrolling, beside
// a textarea holding the same markdown in the same window; then the file work
// of one autosave (whole, and as the editor sends it after a key: the change
// only) and a reload poll that finds nothing; then typing as a person
// types (keys 150-400 ms apart) into the largest document with the autosave and
// the agent's report running, beside the same keys in the same window into the
// editor alone, on the same text, with no host saving or reporting, and into
// one bare editable paragraph, in the program's window and, at the end, in a
// minimal WebKitGTK window (the engine's own floor): frames, the engine's
// rendering after each key, main-thread stalls and the page's script inside
// them, and the web process's processor time by thread (perf); then where a
// save's and a report's time goes, on the page and on the GTK main thread.
// Each figure stands beside a reference taken in the same run.
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { bundlePageExports } from '../../e2e/page/bundlePage.mjs';
import { Driver, isolatedEnv } from '../../e2e/window/webdriver.mjs';
import { installMiddleCaret } from '../editor/middleCaret.mjs';
import { scriptClockSource, scriptWithin } from '../editor/scriptClock.mjs';
import { profileLine, profileWebProcess, stallLine } from './webProcessProfile.mjs';
import { paragraphDocument } from '../paragraphDocument.mjs';

const bin = process.env.ORADEL_BIN;
const ROUNDS = Number(process.env.WORKSPACE_ROUNDS ?? 5);
const SIZES = (process.env.ORADEL_BENCH_SIZES ?? '300,1500,5000').split(',').map(Number);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const pct = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor((p / 100) * xs.length))];
const PAUSED_KEYS = Number(process.env.WORKSPACE_PAUSED_KEYS ?? 60);

// In the page: each key's keydown and the frame after its input, as wall-clock
// times (the driver sends at a wall-clock time too), the page's own handling
// of the key (keydown to the end of the input event's handlers, kept as spans
// too: they hold the handlers and renders of code that started before the
// page's clock), the engine's rendering of the frame after it (from the key's
// frame callback to the first task after that frame: style, layout, paint),
// the gaps between frames, and the main thread's stalls: a chain of
// zero-delay timers runs whenever that thread is free, so a wait of more than
// 16 ms between two of them is the thread busy (script, style, layout, paint,
// garbage collection) for that long. Whether a key made the typed block
// taller (a new line, or the block's source shown for its first edit): the
// engine then repaints everything below it.
const RECORD_KEYS = `
  window.pausedKeys = { down: [], frame: [], handling: [], handled: [], render: [], gap: 0, missed: 0, last: 0, on: true, t0: 0, stalls: [], taller: [] };
  const k = window.pausedKeys;
  const typedHeight = () => document.activeElement?.getBoundingClientRect().height ?? 0;
  let before = 0;
  addEventListener('keydown', () => { k.down.push(Date.now()); k.t0 = performance.now(); before = typedHeight(); }, true);
  addEventListener('input', () => requestAnimationFrame(() => {
    const r = performance.now();
    k.taller.push([k.t0, typedHeight() > before + 1]);
    setTimeout(() => { k.render.push(performance.now() - r); k.frame.push(Date.now()); }, 0);
  }), true);
  addEventListener('input', () => {
    const now = performance.now();
    k.handling.push(now - k.t0);
    k.handled.push([k.t0, now - k.t0]);
  });
  const tick = (t) => {
    if (k.last) {
      k.gap = Math.max(k.gap, t - k.last);
      if (t - k.last > 25) k.missed++;
    }
    k.last = t;
    if (k.on) requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  let free = performance.now();
  const ping = () => {
    const t = performance.now();
    if (t - free > 16) k.stalls.push([free, t - free]);
    free = t;
    if (k.on) setTimeout(ping, 0);
  };
  setTimeout(ping, 0);`;

// Typing as a person types: the same pauses, rounds and keys everywhere.
const ROUNDS_OF_KEYS = 3;
let seed = 11;
const pauses = Array.from({ length: Math.ceil(PAUSED_KEYS / ROUNDS_OF_KEYS) }, () => 150 + ((seed = (seed * 48271) % 2147483647) % 251));
const sendKey = (to) =>
  to.request('POST', `/session/${to.session}/actions`, {
    actions: [{ type: 'key', id: 'kb', actions: [{ type: 'keyDown', value: 'x' }, { type: 'keyUp', value: 'x' }] }],
  });
const typePaused = async (to) => {
  await to.execute(RECORD_KEYS);
  const sent = [];
  for (const pause of pauses) {
    await new Promise((r) => setTimeout(r, pause));
    sent.push(Date.now());
    await sendKey(to);
  }
  await to.waitFor(async () => (await to.execute('return window.pausedKeys.frame.length')) >= sent.length, 'every key on screen', 30000);
  const k = await to.execute(
    'window.pausedKeys.on = false; return { ...window.pausedKeys, spans: window.scriptClock?.spans ?? [], timeOrigin: performance.timeOrigin };',
  );
  const spans = [...k.spans, ...k.handled];
  // A stall that starts within a key's first 100 ms is that key's.
  const keyOf = (from) => k.taller.findLast(([t0]) => t0 <= from + 1 && from < t0 + 100);
  const stalls = k.stalls.map(([from, ms]) => {
    const key = keyOf(from);
    return { from, ms, script: scriptWithin(spans, from, ms), after: key ? (key[1] ? 'taller' : 'key') : 'between' };
  });
  return {
    frame: k.frame.map((t, i) => t - sent[i]),
    down: k.down.map((t, i) => t - sent[i]),
    handling: k.handling,
    render: k.render,
    gap: k.gap,
    missed: k.missed,
    stalls,
    timeOrigin: k.timeOrigin,
  };
};

// The caret at the end of the bare paragraph, scrolled to the middle of the screen.
const caretInBare = (to) =>
  to.executeAsync(`const done = arguments[0];
    const root = document.getElementById('bench-bare');
    const p = root.querySelector('p');
    root.scrollTop = p.offsetTop - root.clientHeight / 2;
    requestAnimationFrame(() => setTimeout(() => {
      window.caretAtEndOf(p);
      done(true);
    }, 0));`);
// Rounds of typePaused as one.
const joined = (list) => ({
  frame: list.flatMap((r) => r.frame),
  down: list.flatMap((r) => r.down),
  handling: list.flatMap((r) => r.handling),
  render: list.flatMap((r) => r.render),
  gap: Math.max(...list.map((r) => r.gap)),
  missed: list.reduce((n, r) => n + r.missed, 0),
  stalls: list.flatMap((r) => r.stalls),
});
const stallRow = (st) => {
  const longest = st.reduce((a, b) => (b.ms > a.ms ? b : a), { ms: 0, script: 0 });
  return { longest, count: st.length, script: st.reduce((n, x) => n + x.script, 0), total: st.reduce((n, x) => n + x.ms, 0) };
};
// The stalls after keys that made the typed block taller, after other keys, and between keys.
const stallsByKey = (st) => {
  const part = (after) => {
    const of = st.filter((x) => x.after === after);
    return `${of.length} / ${ms(of.reduce((n, x) => n + x.ms, 0))}`;
  };
  return `${part('taller')}, ${part('key')}, ${part('between')}`;
};
// A whole save over whatever the file is now; its answer is the version the next save replaces.
const wholeSave = `const [path, text, done] = arguments;
  const b = window.__ORADEL__;
  b.invoke('document_version', { path })
    .then((expectedVersion) => b.invoke('write_document', { path, revision: 1, expectedVersion, text }))
    .then((version) => done(Boolean((window.__version = version))), (e) => done('failed: ' + e));`;
const ms = (x) => (typeof x === 'number' ? `${x.toFixed(1)} ms` : x);
const ratio = (a, b) => `×${(a / b).toFixed(2)}`;

// One editable paragraph of `text` in the middle of a column `height` tall, in
// a scrolling layer over the page (hidden until shown, when `hidden`).
const BARE_PARAGRAPH = `
  const [text, height, hidden] = arguments;
  const root = document.createElement('div');
  root.id = 'bench-bare';
  root.style.cssText = 'position:fixed;inset:0;overflow:auto;background:#fff;z-index:10000' + (hidden ? ';display:none' : '');
  const column = document.createElement('div');
  column.style.cssText = 'position:relative;height:' + height + 'px';
  const p = document.createElement('p');
  p.contentEditable = 'true';
  p.style.cssText = 'position:absolute;left:0;right:0;top:' + height / 2 + 'px;max-width:720px;margin:0 auto;font:16px/24px sans-serif;white-space:pre-wrap;outline:none';
  p.textContent = text;
  column.append(p);
  root.append(column);
  document.body.append(root);
  return true;`;

if (!bin || !existsSync(bin)) {
  console.log(`workspace: no program at ${bin}`);
  process.exit(1);
}

const home = isolatedEnv();
const files = SIZES.map((n) => {
  const one = path.join(home.root, `one-${n}.md`);
  const two = path.join(home.root, `two-${n}.md`);
  writeFileSync(one, paragraphDocument(`one-${n}`, n, 1));
  writeFileSync(two, paragraphDocument(`two-${n}`, n, 2));
  return { n, one, two };
});
// What the minimal window is given to type into, once the editor has shown its column.
let floorTyping = null;
const driver = await Driver.start(home.env);
try {
  await driver.newSession(bin, ['--automation']);
  await driver.waitFor(async () => (await driver.title()) === 'Oradel', 'the page');
  await driver.waitFor(() => driver.execute(`return !!document.querySelector('.sidebar__item[title="${files[0].one}"]')`), 'the listing');

  // From the click to the first frame that shows the document, and from there,
  // scrolled straight to the end, to the first frame that shows its last row.
  const clickToFrame = (css, file, name) =>
    driver.executeAsync(
      `const [css, file, name, done] = arguments;
       const start = performance.now();
       let first = null;
       let scroller = null;
       document.querySelector(css).click();
       const check = () => {
         const tab = document.querySelector('.tabbar__tab--active');
         const inner = document.querySelector('.editor__inner');
         const head = inner && inner.querySelector(':scope > [data-block-id] h1');
         const now = performance.now();
         if (first === null && tab && tab.title === file && head && head.textContent === name) {
           first = now - start;
           scroller = inner.parentElement;
           while (scroller && !/(auto|scroll)/.test(getComputedStyle(scroller).overflowY)) scroller = scroller.parentElement;
         }
         if (first !== null) {
           const last = inner.lastElementChild;
           const box = last.getBoundingClientRect();
           if (last.hasAttribute('data-block-id') && box.top < innerHeight && box.bottom > 0) {
             scroller.scrollTop = 0;
             requestAnimationFrame(() => done({ first, end: now - start - first }));
             return;
           }
           scroller.scrollTop = scroller.scrollHeight;
         }
         requestAnimationFrame(check);
       };
       requestAnimationFrame(check);`,
      [css, file, name],
    );
  // A textarea holding the same markdown, from its filling to the next frame.
  const textarea = (file) =>
    driver.executeAsync(
      `const [md, done] = arguments;
       const ta = document.createElement('textarea');
       ta.style.cssText = 'position:fixed;inset:0;width:100%;height:100%;z-index:10000';
       const start = performance.now();
       ta.value = md;
       document.body.append(ta);
       requestAnimationFrame(() => setTimeout(() => { const ms = performance.now() - start; ta.remove(); done(ms); }, 0));`,
      [readFileSync(file, 'utf8')],
    );
  // One bridge call from the page, timed there.
  const call = (cmd, args) =>
    driver.executeAsync(
      `const [cmd, args, done] = arguments;
       const start = performance.now();
       window.__ORADEL__.invoke(cmd, args).then(() => done(performance.now() - start), (e) => done('failed: ' + e));`,
      [cmd, args],
    );

  console.log('goal: open and tab switch to first frame <= 2x the textarea');
  // The references first, while no document is open.
  const areasOf = new Map();
  for (const { n, one } of files) {
    const areas = [];
    for (let i = 0; i < ROUNDS; i++) areas.push(await textarea(one));
    areasOf.set(n, areas);
  }
  for (const { n, one, two } of files) {
    const opens = [];
    const switches = [];
    const reads = [];
    const areas = areasOf.get(n);
    opens.push(await clickToFrame(`.sidebar__item[title="${one}"]`, one, `one-${n}`));
    opens.push(await clickToFrame(`.sidebar__item[title="${two}"]`, two, `two-${n}`));
    for (let i = 0; i < ROUNDS; i++) {
      switches.push(await clickToFrame(`.tabbar__tab[title="${one}"]`, one, `one-${n}`));
      switches.push(await clickToFrame(`.tabbar__tab[title="${two}"]`, two, `two-${n}`));
      reads.push(await call('plugin:fs|read_text_file', { path: one }));
    }
    const ta = median(areas);
    const line = (what, list) => {
      const first = median(list.map((x) => x.first));
      const end = median(list.map((x) => x.end));
      console.log(`${what}, median of ${list.length}: first frame ${ms(first)}  (textarea ${ms(ta)}, ${ratio(first, ta)}; reading the file through the bridge ${ms(median(reads))}); then scrolled straight to the end, its last row on screen after ${ms(end)}`);
    };
    console.log(`workspace: documents of ${n} blocks, ${(readFileSync(one).length / 1e6).toFixed(2)} MB`);
    line('open from the sidebar', opens);
    line('tab switch', switches);
  }

  const big = files[files.length - 1].one;
  const text = readFileSync(big, 'utf8');
  const scratch = path.join(home.root, 'scratch.md');
  writeFileSync(scratch, text);
  const saves = [];
  const polls = [];
  const roundTrips = [];
  for (let i = 0; i < ROUNDS * 4; i++) {
    // An autosave's file work: the time check, the replacing write, the time read.
    const t = await driver.executeAsync(
      `const [path, text, done] = arguments;
       const b = window.__ORADEL__;
       const start = performance.now();
       b.invoke('file_mtime', { path })
         .then(() => b.invoke('plugin:fs|write_text_file', { path, data: text, options: {} }))
         .then(() => b.invoke('file_mtime', { path }))
         .then(() => done(performance.now() - start), (e) => done('failed: ' + e));`,
      [scratch, text + (i % 2 ? ' ' : '')],
    );
    saves.push(t);
    polls.push(await call('file_mtime', { path: big }));
    roundTrips.push(await call('plugin:fs|exists', { path: big }));
  }
  // The same with the save the editor sends after a key: the change only, applied by the host to the text it last wrote.
  const editSaves = [];
  await driver.executeAsync(wholeSave, [scratch, text]);
  for (let i = 0; i < ROUNDS * 4; i++) {
    const t = await driver.executeAsync(
      `const [path, i, done] = arguments;
       const b = window.__ORADEL__;
       const start = performance.now();
       b.invoke('document_version', { path })
         .then(() => b.invoke('write_document', { path, revision: i + 2, expectedVersion: window.__version, baseRevision: i + 1, editFrom: 500000, editTo: 500000, editText: 'x' }))
         .then((version) => (window.__version = version))
         .then(() => done(performance.now() - start), (e) => done('failed: ' + e));`,
      [scratch, i],
    );
    editSaves.push(t);
  }
  console.log(`autosave file work (time check, ${(text.length / 1e6).toFixed(2)} MB replacing write, time read): ${ms(median(saves))}  (one bridge round trip: ${ms(median(roundTrips))})`);
  console.log(`  the same as the editor saves after a key (its change only, the host writes the whole file): ${ms(median(editSaves))}`);
  console.log(`reload poll, nothing changed (one file_mtime): ${ms(median(polls))}  (one bridge round trip: ${ms(median(roundTrips))})`);

  // --- typing as a person types, into the largest document ---
  // Rounds alternate between the program's own editor (its saves and reports
  // running) and the editor alone over it, so a busy moment of the machine
  // falls on both.
  const { n: bigBlocks } = files[files.length - 1];
  const caretIn = (css) =>
    driver.executeAsync(
      `const [css, done] = arguments;
       const inner = document.querySelector(css);
       let s = inner.parentElement;
       while (s && !/(auto|scroll)/.test(getComputedStyle(s).overflowY)) s = s.parentElement;
       window.caretInMiddleParagraph(s).then(() => done(true));`,
      [css],
    );
  await clickToFrame(`.tabbar__tab[title="${big}"]`, big, `one-${bigBlocks}`);
  await driver.execute(installMiddleCaret);
  const bundleDir = mkdtempSync(path.join(tmpdir(), 'oradel-bench-workspace-'));
  try {
    const iife = await bundlePageExports(
      {
        'editor/testing/EditorHarness.tsx': ['mountEditorHarness'],
        'editor/markdown/markdownReader.ts': ['markdownToBlocks'],
        'editor/markdown/documentSource.ts': ['readDocument'],
        'editor/markdown/documentWriter.ts': ['documentText'],
        'host/textEdit.ts': ['textEdit'],
        'editor/markdown/documentEdit.ts': ['documentEdit'],
      },
      bundleDir,
      { name: 'harness.js', platform: 'browser', format: 'iife', globalName: 'EditorHarness' },
    );
    // The page's clock goes in before the editor alone's code, so that every
    // callback of that editor passes through it; of the program's own page it
    // sees the timers, frames and observers started from now on.
    await driver.execute(scriptClockSource);
    await driver.execute(readFileSync(iife, 'utf8') + '\nwindow.EditorHarness = EditorHarness;');
  } finally {
    rmSync(bundleDir, { recursive: true, force: true });
  }
  // The editor alone, on the same text, hidden while the program's own takes the keys.
  await driver.executeAsync(
    `const [md, done] = arguments;
     const root = document.createElement('div');
     root.id = 'bench-alone';
     root.style.cssText = 'position:fixed;inset:0;overflow:auto;background:#fff;z-index:10000;display:none';
     document.body.append(root);
     window.EditorHarness.mountEditorHarness(root, md).then(() => setTimeout(() => done(true), 1500));`,
    [readFileSync(big, 'utf8')],
  );
  // The engine's floor in the program's page: one editable paragraph of the
  // same text in the same window, with nothing of the page's on it, in the
  // middle of a column as tall as the editor's, reached by the same jump: the
  // engine's own work after a scroll falls on its keys as on the editors'.
  const bareText = text.split('\n\n')[1];
  const columnHeight = await driver.execute(`return document.querySelector('.editor__inner').scrollHeight`);
  floorTyping = { text: bareText, height: columnHeight };
  await driver.execute(BARE_PARAGRAPH, [bareText, columnHeight, true]);
  const show = (which) =>
    driver.execute(
      `for (const id of ['bench-alone', 'bench-bare']) document.getElementById(id).style.display = id === arguments[0] ? '' : 'none';
       return true;`,
      [which],
    );
  const runs = { hosted: [], alone: [], bare: [] };
  const typeInto = {
    hosted: async () => {
      await show(null);
      await caretIn('.editor__inner');
    },
    alone: async () => {
      await show('bench-alone');
      await caretIn('#bench-alone .editor__inner');
    },
    bare: async () => {
      await show('bench-bare');
      await caretInBare(driver);
    },
  };
  // A few keys into each first, unmeasured: the first keys into an editor run its typing code for the first time.
  for (const place of Object.values(typeInto)) {
    await place();
    for (let i = 0; i < 5; i++) await sendKey(driver);
  }
  for (let round = 0; round < ROUNDS_OF_KEYS; round++) {
    for (const [name, place] of Object.entries(typeInto)) {
      await place();
      // The reports and saves of what came before are over before the keys start.
      await new Promise((r) => setTimeout(r, 1500));
      runs[name].push(await typePaused(driver));
    }
  }
  const hosted = joined(runs.hosted);
  const alone = joined(runs.alone);
  const bare = joined(runs.bare);
  // Where the web process's time goes while a person types into the program's own editor, and into the bare paragraph.
  const profiled = async (name) => {
    await typeInto[name]();
    await new Promise((r) => setTimeout(r, 1500));
    return profileWebProcess(driver, () => typePaused(driver));
  };
  const profiles = { hosted: await profiled('hosted'), bare: await profiled('bare') };
  await driver.execute(`document.getElementById('bench-bare').remove(); return true;`);
  await driver.execute(`document.getElementById('bench-alone').remove(); return true;`);
  // The autosave took the keys into the file.
  await driver.waitFor(() => readFileSync(big, 'utf8').includes('x'.repeat(pauses.length)), 'the typed keys in the file', 20000);
  const row = (what, list, ref) => {
    const [m, p, x] = [median(list), pct(list, 95), Math.max(...list)];
    const [rm, rp, rx] = [median(ref), pct(ref, 95), Math.max(...ref)];
    console.log(`${what}: median ${ms(m)} p95 ${ms(p)} max ${ms(x)}   (the editor alone ${ms(rm)} / ${ms(rp)} / ${ms(rx)}, ${ratio(m, rm)} / ${ratio(p, rp)})`);
  };
  console.log(`typing with pauses, ${hosted.frame.length} keys 150-400 ms apart into ${bigBlocks} blocks, autosave and the agent's report running (goal: <= 1.1x the editor alone, no main-thread stall over 16 ms):`);
  row('  key sent to the next frame', hosted.frame, alone.frame);
  row('  key sent to its keydown in the page', hosted.down, alone.down);
  row("  the page's own handling of the key (keydown to its input event handled)", hosted.handling, alone.handling);
  console.log(`  the engine's rendering of the frame after a key (its frame callback to the first task after it): median ${ms(median(hosted.render))} p90 ${ms(pct(hosted.render, 90))}   (the editor alone ${ms(median(alone.render))} / ${ms(pct(alone.render, 90))}; a bare editable paragraph in the same window ${ms(median(bare.render))} / ${ms(pct(bare.render, 90))})`);
  console.log(`  longest gap between two frames while typing ${ms(hosted.gap)}, frames missed (gaps over 25 ms) ${hosted.missed}   (the editor alone ${ms(alone.gap)} / ${alone.missed}; a bare editable paragraph in the same window ${ms(bare.gap)} / ${bare.missed})`);
  const [hs, as, bs] = [hosted.stalls, alone.stalls, bare.stalls].map(stallRow);
  floorTyping.hosted = `key sent to the next frame ${ms(median(hosted.frame))} / ${ms(pct(hosted.frame, 95))}, rendering ${ms(median(hosted.render))} / ${ms(pct(hosted.render, 90))}, stalls ${hs.count} / ${ms(hs.longest.ms)}`;
  console.log(`  main-thread stalls over 16 ms while typing: ${hs.count}, the longest ${ms(hs.longest.ms)}   (the editor alone ${as.count} / ${ms(as.longest.ms)}; a bare editable paragraph in the same window ${bs.count} / ${ms(bs.longest.ms)})`);
  console.log(`    the page's own script inside them (callbacks of 1 ms or more, and each key's handling from keydown to its input event handled): the editor alone ${ms(as.script)} of ${ms(as.total)}, in its longest ${ms(as.longest.script)}; the program's page ${ms(hs.script)} of ${ms(hs.total)}, in its longest ${ms(hs.longest.script)}; the rest is the engine's (its edit, style, layout, paint, garbage collection)`);
  console.log(
    `    of them, after keys that made the typed block taller (the engine repaints everything below it), after other keys, and between keys: ${stallsByKey(hosted.stalls)}   (the editor alone ${stallsByKey(alone.stalls)})`,
  );
  console.log(`  ${profileLine(profiles.hosted, profiles.bare, 'the bare paragraph')}`);
  console.log(`  ${stallLine(profiles.hosted, profiles.bare, 'the bare paragraph')}`);

  // Where a save's and a report's time goes: the page's own part of one call
  // (the bridge's JSON and message, until the call returns its promise), and
  // the GTK main thread's longest stall while such calls go on, read from the
  // driver's window-rect command, which that thread answers without the page.
  const gtkStall = (busyScript) =>
    (async () => {
      let stop = false;
      const busy = driver.executeAsync(busyScript, [scratch, text]).finally(() => (stop = true));
      let worst = 0;
      while (!stop) {
        const t = performance.now();
        await driver.request('GET', `/session/${driver.session}/window/rect`);
        worst = Math.max(worst, performance.now() - t);
        await new Promise((r) => setTimeout(r, 3));
      }
      return { worst, page: await busy };
    })();
  const repeated = (cmd, args) => `
    const [path, text, done] = arguments;
    const b = window.__ORADEL__;
    const sync = [];
    (async () => {
      for (let i = 0; i < 10; i++) {
        const t = performance.now();
        const call = b.invoke(${JSON.stringify(cmd)}, ${args});
        sync.push(performance.now() - t);
        // A save's answer is the version the next one replaces.
        window.__version = await call;
      }
    })().then(() => done(sync.sort((a, b) => a - b)[5]), (e) => done('failed: ' + e));`;
  // The page's own work of a save or report after one key, before the bridge:
  // the change read from the two block lists, as the page sends it; for
  // comparison the same change from two whole texts (the document's markdown,
  // each unchanged block's text kept and the texts joined, then the two texts
  // compared), and the JSON of a whole save.
  const pageParts = await driver.execute(
    `const [text] = arguments;
     const { readDocument, documentText, textEdit, documentEdit } = window.EditorHarness;
     // Timed over ten saves at once: the engine's clock is coarse.
     const { blocks, source } = readDocument(text);
     const lists = [{ blocks, source }];
     for (let i = 1; i <= 10; i++)
       lists.push({ blocks: lists[i - 1].blocks.map((b, j) => (j === 2000 + i * 37 ? { ...b, content: b.content + 'x' } : b)), source });
     const texts = [documentText(lists[0])];
     let t = performance.now();
     for (let i = 1; i <= 10; i++) texts.push(documentText({ blocks: lists[i].blocks.slice(), source }));
     const serialize = (performance.now() - t) / 10;
     t = performance.now();
     for (let i = 1; i <= 10; i++) textEdit(texts[i - 1], texts[i]);
     const diff = (performance.now() - t) / 10;
     t = performance.now();
     for (let i = 1; i <= 10; i++) JSON.stringify({ path: '/x.md', revision: i, text: texts[i] });
     const json = (performance.now() - t) / 10;
     t = performance.now();
     for (let i = 1; i <= 10; i++) documentEdit(lists[i - 1], lists[i]);
     const fromLists = (performance.now() - t) / 10;
     return { serialize, diff, json, fromLists };`,
    [text],
  );
  const quiet = await gtkStall(repeated('ide_port', '{}'));
  const saveParts = await gtkStall(repeated('plugin:fs|write_text_file', '{ path, data: text + i, options: {} }'));
  const reportParts = await gtkStall(repeated('ide_update_state', '{ markdown: text + i, filePath: path }'));
  await driver.executeAsync(wholeSave, [scratch, text]);
  const editSaveParts = await gtkStall(
    repeated(
      'write_document',
      '{ path, revision: i + 2, expectedVersion: window.__version, baseRevision: i + 1, editFrom: 500000, editTo: 500000, editText: "x" }',
    ),
  );
  console.log(`  of one whole ${(text.length / 1e6).toFixed(2)} MB save (only where the host holds no text of the file: a new name, after a failed write; opening and typing save only what changed): the page's part of the call ${ms(saveParts.page)}; the GTK main thread's longest stall during saves ${ms(saveParts.worst)}   (during as many small calls ${ms(quiet.worst)})`);
  console.log(`  of one whole ${(text.length / 1e6).toFixed(2)} MB report (the first of a document; typing then reports only what changed): the page's part of the call ${ms(reportParts.page)}; the GTK main thread's longest stall during such reports ${ms(reportParts.worst)}   (during as many small calls ${ms(quiet.worst)})`);
  console.log(`  where a save or report after one key goes on the page: its change read from the block lists ${ms(pageParts.fromLists)}   (from two whole texts: the document's markdown ${ms(pageParts.serialize)} and the change against the last saved text ${ms(pageParts.diff)}; the JSON of a whole save ${ms(pageParts.json)})`);
  console.log(`  of one save as the editor sends it after a key (its change only): the page's part of the call ${ms(editSaveParts.page)}; the GTK main thread's longest stall during such saves ${ms(editSaveParts.worst)}   (during as many small calls ${ms(quiet.worst)})`);
} finally {
  await driver.stop();
  home.cleanup();
}

// The engine's own floor: the same keys into the same paragraph in the least
// WebKitGTK window there is (bench/startup/floor_window.cpp), the program closed.
const floorBin = path.join(process.env.ORADEL_BUILD ?? path.dirname(bin), 'bench/startup/startup_floor_window');
if (floorTyping?.hosted && existsSync(floorBin)) {
  const floorHome = isolatedEnv();
  const floor = await Driver.start(floorHome.env);
  try {
    await floor.newSession(floorBin, ['--automation']);
    await floor.waitFor(async () => (await floor.title()) === 'floor', 'the floor window');
    await floor.execute(installMiddleCaret);
    await floor.execute(BARE_PARAGRAPH, [floorTyping.text, floorTyping.height, false]);
    await caretInBare(floor);
    for (let i = 0; i < 5; i++) await sendKey(floor);
    const rounds = [];
    for (let round = 0; round < ROUNDS_OF_KEYS; round++) {
      await caretInBare(floor);
      await new Promise((r) => setTimeout(r, 1500));
      rounds.push(await typePaused(floor));
    }
    const f = joined(rounds);
    const fs = stallRow(f.stalls);
    console.log(
      `typing with pauses into the same paragraph in a minimal WebKitGTK window (the paragraph alone, the program closed: the engine's own floor): ` +
        `key sent to the next frame ${ms(median(f.frame))} / ${ms(pct(f.frame, 95))}, rendering ${ms(median(f.render))} / ${ms(pct(f.render, 90))}, ` +
        `main-thread stalls over 16 ms ${fs.count} / ${ms(fs.longest.ms)}   (the program's page, median / p95, p90, count / longest: ${floorTyping.hosted})`,
    );
  } finally {
    await floor.stop();
    floorHome.cleanup();
  }
} else console.log(`typing into a minimal WebKitGTK window: no floor window at ${floorBin}`);
