// Start-up of the real program beside its floor, a minimal WebKitGTK window
// with a static page built here (bench/startup/floor_window.cpp): time from
// exec to the first frame drawn with the document shown, and the resident
// memory of the program with its WebKit helpers; then the program started with
// a 1 MB file, to the first frame that shows its first rows, beside a textarea
// filled with the same text in the same window. Each run starts cold, in a
// fresh home with empty website data and caches.
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { Driver, childPids, isolatedEnv } from '../../e2e/window/webdriver.mjs';
import { paragraphDocument } from '../paragraphDocument.mjs';

const bin = process.env.ORADEL_BIN;
const floor = process.env.ORADEL_BUILD && path.join(process.env.ORADEL_BUILD, 'bench/startup/startup_floor_window');
const RUNS = Number(process.env.STARTUP_RUNS ?? 3);

function descendants(pid) {
  const all = [];
  for (const child of childPids(pid)) all.push(child, ...descendants(child));
  return all;
}

function memoryKiB(pid) {
  const read = (file, key) => {
    try {
      const m = readFileSync(`/proc/${pid}/${file}`, 'utf8').match(new RegExp(`^${key}:\\s+(\\d+) kB`, 'm'));
      return m ? Number(m[1]) : 0;
    } catch {
      return 0;
    }
  };
  return { rss: read('status', 'VmRSS'), pss: read('smaps_rollup', 'Pss'), anon: read('status', 'RssAnon') };
}

// The program itself, its network process and its web process, by the name they run as.
function role(pid, root) {
  if (pid === root) return 'ui';
  try {
    return /Network/.test(readFileSync(`/proc/${pid}/comm`, 'utf8')) ? 'network' : 'web';
  } catch {
    return 'web';
  }
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// A document of a few hundred blocks, so the frame has something to lay out.
function writeDocument(dir) {
  const parts = [];
  for (let i = 0; i < 60; i++) {
    parts.push(`## Section ${i}`, `Paragraph ${i} with **bold**, *italic* and \`code\`.`, `* item ${i}`, `- [ ] task ${i}`);
  }
  const file = path.join(dir, 'bench.md');
  writeFileSync(file, parts.join('\n\n') + '\n');
  return { file, blocks: parts.length };
}

// The page says it is ready; the time is taken at the next frame.
const FRAME_WITH_DOCUMENT = `
  const [blocks, done] = arguments;
  const ready = () => document.querySelector('.statusbar span')?.textContent === blocks + ' blocks'
    && document.querySelector('.titlebar__name')?.textContent === 'bench.md';
  const poll = () => ready() ? requestAnimationFrame(() => done(performance.timeOrigin + performance.now()))
                             : requestAnimationFrame(poll);
  poll();`;
const FRAME_AFTER_LOAD = `
  const done = arguments[arguments.length - 1];
  const frame = () => requestAnimationFrame(() => done(performance.timeOrigin + performance.now()));
  if (document.readyState === 'complete') frame(); else addEventListener('load', frame);`;

async function once(program, withDocument, { args = [], env = {} } = {}) {
  const home = isolatedEnv();
  const driver = await Driver.start({ ...home.env, ...env });
  try {
    const doc = withDocument ? writeDocument(home.root) : null;
    const start = Date.now();
    await driver.newSession(program, ['--automation', ...args, ...(doc ? [doc.file] : [])]);
    const painted = await driver.executeAsync(doc ? FRAME_WITH_DOCUMENT : FRAME_AFTER_LOAD, doc ? [doc.blocks] : []);
    await new Promise((r) => setTimeout(r, 1000)); // let the helpers settle
    const pid = driver.programPid();
    const pids = [pid, ...descendants(pid)];
    const each = pids.map((p) => ({ role: role(p, pid), ...memoryKiB(p) }));
    const mem = each.reduce((a, m) => ({ rss: a.rss + m.rss, pss: a.pss + m.pss }), { rss: 0, pss: 0 });
    const anon = {};
    for (const m of each) anon[m.role] = (anon[m.role] ?? 0) + m.anon;
    return { ms: painted - start, rss: mem.rss, pss: mem.pss, anon, processes: pids.length };
  } finally {
    await driver.stop();
    home.cleanup();
  }
}

// About 1 MB: a heading, then 5,000 paragraphs of about 200 bytes.
function writeLargeDocument(dir) {
  const file = path.join(dir, 'large.md');
  writeFileSync(file, paragraphDocument('large', 5001, 3) + '\n');
  return file;
}

// From the page's start to the first frame with the document's first rows on
// screen; then a textarea filled with the same text, to its first frame.
const FIRST_ROWS = `
  const done = arguments[arguments.length - 1];
  const shown = () => {
    const head = document.querySelector('.editor__inner > [data-block-id] h1');
    return head && head.textContent === 'large' && head.getBoundingClientRect().bottom > 0;
  };
  const poll = () => shown() ? requestAnimationFrame(() => done({ rows: performance.now(), at: performance.timeOrigin + performance.now() }))
                             : requestAnimationFrame(poll);
  poll();`;
const TEXTAREA = `
  const [text, done] = arguments;
  const ta = document.createElement('textarea');
  ta.style.cssText = 'position:fixed;inset:0;width:100%;height:100%;z-index:10000';
  const t0 = performance.now();
  ta.value = text;
  document.body.append(ta);
  requestAnimationFrame(() => setTimeout(() => { const ms = performance.now() - t0; ta.remove(); done(ms); }, 0));`;

async function onceLarge() {
  const home = isolatedEnv();
  const driver = await Driver.start(home.env);
  try {
    const file = writeLargeDocument(home.root);
    const start = Date.now();
    await driver.newSession(bin, ['--automation', file]);
    const shown = await driver.executeAsync(FIRST_ROWS);
    await new Promise((r) => setTimeout(r, 1000));
    const textarea = await driver.executeAsync(TEXTAREA, [readFileSync(file, 'utf8')]);
    return { exec: shown.at - start, page: shown.rows, textarea };
  } finally {
    await driver.stop();
    home.cleanup();
  }
}

for (const [name, file] of [['program', bin], ['floor window', floor]]) {
  if (!file || !existsSync(file)) {
    console.log(`startup: no ${name} at ${file}`);
    process.exit(1);
  }
}

// Alternating, so a slow moment of the machine falls on both.
const editor = [];
const base = [];
const drawnAlike = [];
for (let i = 0; i < RUNS; i++) {
  editor.push(await once(bin, true));
  base.push(await once(floor, false));
  drawnAlike.push(await once(floor, false, { args: ['--no-compositing'] }));
}

const summary = (runs) => ({
  ms: median(runs.map((r) => r.ms)),
  rss: median(runs.map((r) => r.rss)) / 1024,
  pss: median(runs.map((r) => r.pss)) / 1024,
  processes: runs[0].processes,
  anon: Object.fromEntries(['ui', 'network', 'web'].map((k) => [k, median(runs.map((r) => r.anon[k] ?? 0)) / 1024])),
});
const e = summary(editor);
const f = summary(base);
const fa = summary(drawnAlike);
const ratio = (a, b) => (b > 0 ? (a / b).toFixed(2) : 'n/a');
console.log(
  `startup: exec to first frame with a document, median of ${RUNS}: ${e.ms.toFixed(0)} ms; ` +
    `floor (static page): ${f.ms.toFixed(0)} ms; ratio ${ratio(e.ms, f.ms)}`,
);
console.log(
  `startup: resident memory, program with ${e.processes} processes: RSS ${e.rss.toFixed(1)} MiB, PSS ${e.pss.toFixed(1)} MiB; ` +
    `floor with ${f.processes}: RSS ${f.rss.toFixed(1)} MiB, PSS ${f.pss.toFixed(1)} MiB; ` +
    `ratios RSS ${ratio(e.rss, f.rss)}, PSS ${ratio(e.pss, f.pss)}`,
);
// Shared pages move PSS with whatever else runs on the machine; the anonymous
// part of each process is its own, and shows which one the difference is in.
console.log(
  'startup: anonymous resident memory by process, program / floor: ' +
    ['ui', 'network', 'web'].map((k) => `${k} ${e.anon[k].toFixed(1)} / ${f.anon[k].toFixed(1)} MiB`).join(', '),
);
// The program draws its page without the compositor; the floor drawn the same
// way shows what is left once the compositor's share is out of both.
console.log(
  `startup: the floor drawn without the compositor, as the program draws: RSS ${fa.rss.toFixed(1)} MiB, PSS ${fa.pss.toFixed(1)} MiB; ` +
    `ratios RSS ${ratio(e.rss, fa.rss)}, PSS ${ratio(e.pss, fa.pss)}; anonymous ` +
    ['ui', 'network', 'web'].map((k) => `${k} ${fa.anon[k].toFixed(1)}`).join(', ') +
    ' MiB',
);

// Where the rest of the web process goes: the same start with JavaScriptCore's
// optimising tier, then all of its JIT, switched off (options read from the
// environment; an experiment, never how the program runs).
if (process.env.STARTUP_BREAKDOWN === '1') {
  const tiers = [
    ['without the optimising JIT', { JSC_useDFGJIT: '0' }],
    ['without any JIT', { JSC_useJIT: '0' }],
  ];
  for (const [label, env] of tiers) {
    const runs = [];
    for (let i = 0; i < RUNS; i++) runs.push(await once(bin, true, { env }));
    const t = summary(runs);
    console.log(`startup: breakdown, the program ${label}: RSS ${t.rss.toFixed(1)} MiB; web anonymous ${t.anon.web.toFixed(1)} MiB (${(e.anon.web - t.anon.web).toFixed(1)} less)`);
  }
}

const large = [];
for (let i = 0; i < RUNS; i++) large.push(await onceLarge());
const lp = median(large.map((r) => r.page));
const lt = median(large.map((r) => r.textarea));
console.log(
  `startup: with a 1 MB file, median of ${RUNS}: its first rows on screen ${lp.toFixed(0)} ms after the page started ` +
    `(${median(large.map((r) => r.exec)).toFixed(0)} ms after exec); a textarea filled with the same text in that window, to its first frame ${lt.toFixed(0)} ms; ratio ${ratio(lp, lt)} (goal <= 2)`,
);
