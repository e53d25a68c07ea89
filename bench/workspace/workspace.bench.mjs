// The workspace in the real window: opening a document of 300, 1,500 and 5,000
// blocks (60 KB to 1 MB) from the sidebar to the first frame that shows it,
// switching between two such tabs, and the end of the document reached by scrolling, beside
// a textarea holding the same markdown in the same window; then the file work
// of one autosave and a reload poll that finds nothing. Each figure stands
// beside a reference taken in the same run.
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { Driver, isolatedEnv } from '../../e2e/window/webdriver.mjs';

const bin = process.env.ORADEL_BIN;
const ROUNDS = Number(process.env.WORKSPACE_ROUNDS ?? 5);
const SIZES = (process.env.ORADEL_BENCH_SIZES ?? '300,1500,5000').split(',').map(Number);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// A heading that names the document, then paragraphs of about 200 bytes.
function documentText(name, blocks, seed) {
  const words = ['alpha', 'beta', '**bold**', '`code`', 'gamma', 'delta', 'epsilon', '[link](http://x.org)'];
  let s = seed;
  const word = () => words[(s = (s * 1103515245 + 12345) % 2147483648) % words.length];
  const out = [`# ${name}`];
  for (let i = 1; i < blocks; i++) out.push(Array.from({ length: 34 }, word).join(' '));
  return out.join('\n\n');
}

if (!bin || !existsSync(bin)) {
  console.log(`workspace: no program at ${bin}`);
  process.exit(1);
}

const home = isolatedEnv();
const files = SIZES.map((n) => {
  const one = path.join(home.root, `one-${n}.md`);
  const two = path.join(home.root, `two-${n}.md`);
  writeFileSync(one, documentText(`one-${n}`, n, 1));
  writeFileSync(two, documentText(`two-${n}`, n, 2));
  return { n, one, two };
});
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

  const ms = (x) => (typeof x === 'number' ? `${x.toFixed(1)} ms` : x);
  const ratio = (a, b) => `×${(a / b).toFixed(1)}`;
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
  console.log(`autosave file work (time check, ${(text.length / 1e6).toFixed(2)} MB replacing write, time read): ${ms(median(saves))}  (one bridge round trip: ${ms(median(roundTrips))})`);
  console.log(`reload poll, nothing changed (one file_mtime): ${ms(median(polls))}  (one bridge round trip: ${ms(median(roundTrips))})`);
} finally {
  await driver.stop();
  home.cleanup();
}
