// The workspace in the real window: opening a 1 MB / 5,000-block file from
// the sidebar to the first frame that shows it, switching between two such
// tabs, the file work of one autosave of it, and a reload poll that finds
// nothing. Each figure stands beside a reference taken in the same run.
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { Driver, isolatedEnv } from '../../e2e/window/webdriver.mjs';

const bin = process.env.ORADEL_BIN;
const ROUNDS = Number(process.env.WORKSPACE_ROUNDS ?? 5);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// 5,000 paragraphs of about 200 bytes: 1 MB of markdown.
function documentText(seed) {
  const words = ['alpha', 'beta', '**bold**', '`code`', 'gamma', 'delta', 'epsilon', '[link](http://x.org)'];
  let s = seed;
  const word = () => words[(s = (s * 1103515245 + 12345) % 2147483648) % words.length];
  const blocks = [];
  for (let i = 0; i < 5000; i++) blocks.push(Array.from({ length: 34 }, word).join(' '));
  return blocks.join('\n\n');
}

if (!bin || !existsSync(bin)) {
  console.log(`workspace: no program at ${bin}`);
  process.exit(1);
}

const home = isolatedEnv();
const one = path.join(home.root, 'one.md');
const two = path.join(home.root, 'two.md');
writeFileSync(one, documentText(1));
writeFileSync(two, documentText(2));
const bytes = readFileSync(one).length;
const driver = await Driver.start(home.env);
try {
  await driver.newSession(bin, ['--automation']);
  await driver.waitFor(async () => (await driver.title()) === 'Oradel', 'the page');
  await driver.waitFor(() => driver.execute(`return !!document.querySelector('.sidebar__item[title="${one}"]')`), 'the listing');

  // From the click to the first frame after the document's blocks are in.
  const clickToFrame = (css, file) =>
    driver.executeAsync(
      `const [css, file, done] = arguments;
       const start = performance.now();
       document.querySelector(css).click();
       const check = () => {
         const tab = document.querySelector('.tabbar__tab--active');
         const blocks = document.querySelectorAll('.editor__inner > [data-block-id]').length;
         if (tab && tab.title === file && blocks === 5000) requestAnimationFrame(() => done(performance.now() - start));
         else requestAnimationFrame(check);
       };
       check();`,
      [css, file],
    );
  // One bridge call from the page, timed there.
  const call = (cmd, args) =>
    driver.executeAsync(
      `const [cmd, args, done] = arguments;
       const start = performance.now();
       window.__ORADEL__.invoke(cmd, args).then(() => done(performance.now() - start), (e) => done('failed: ' + e));`,
      [cmd, args],
    );

  const opens = [];
  const reads = [];
  const switches = [];
  for (let i = 0; i < ROUNDS; i++) {
    // The first round opens; later rounds switch between the two tabs.
    if (i === 0) {
      opens.push(await clickToFrame(`.sidebar__item[title="${one}"]`, one));
      opens.push(await clickToFrame(`.sidebar__item[title="${two}"]`, two));
    }
    switches.push(await clickToFrame(`.tabbar__tab[title="${one}"]`, one));
    switches.push(await clickToFrame(`.tabbar__tab[title="${two}"]`, two));
    reads.push(await call('plugin:fs|read_text_file', { path: one }));
  }

  const text = readFileSync(one, 'utf8');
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
    polls.push(await call('file_mtime', { path: one }));
    roundTrips.push(await call('plugin:fs|exists', { path: one }));
  }

  const ms = (x) => (typeof x === 'number' ? `${x.toFixed(1)} ms` : x);
  console.log(`workspace: documents of ${(bytes / 1e6).toFixed(2)} MB, 5,000 blocks`);
  console.log(`open from the sidebar to first frame, median of ${opens.length}: ${ms(median(opens))}  (reading the file through the bridge: ${ms(median(reads))})`);
  console.log(`tab switch to first frame, median of ${switches.length}: ${ms(median(switches))}  (reading the file through the bridge: ${ms(median(reads))})`);
  console.log(`autosave file work (time check, 1 MB replacing write, time read): ${ms(median(saves))}  (one bridge round trip: ${ms(median(roundTrips))})`);
  console.log(`reload poll, nothing changed (one file_mtime): ${ms(median(polls))}  (one bridge round trip: ${ms(median(roundTrips))})`);
} finally {
  await driver.stop();
  home.cleanup();
}
