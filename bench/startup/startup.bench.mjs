// Start-up of the real program: time from exec to the page's first rendered
// frame, and the resident memory of the program with its WebKit helpers.
import { existsSync, readFileSync } from 'node:fs';
import { Driver, childPids, isolatedEnv } from '../../e2e/window/webdriver.mjs';

const bin = process.env.ORADEL_BIN;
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
  return { rss: read('status', 'VmRSS'), pss: read('smaps_rollup', 'Pss') };
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function once() {
  const home = isolatedEnv();
  const driver = await Driver.start(home.env);
  try {
    const start = Date.now();
    await driver.newSession(bin, ['--automation']);
    // The wall-clock time of the first frame drawn after the page loaded.
    const rendered = await driver.executeAsync(`
      const done = arguments[arguments.length - 1];
      const frame = () => requestAnimationFrame(() => done(performance.timeOrigin + performance.now()));
      if (document.readyState === 'complete') frame(); else addEventListener('load', frame);`);
    await new Promise((r) => setTimeout(r, 1000)); // let the helpers settle
    const pid = driver.programPid();
    const pids = [pid, ...descendants(pid)];
    const mem = pids.map(memoryKiB).reduce((a, m) => ({ rss: a.rss + m.rss, pss: a.pss + m.pss }), { rss: 0, pss: 0 });
    return { ms: rendered - start, rss: mem.rss, pss: mem.pss, processes: pids.length };
  } finally {
    await driver.stop();
    home.cleanup();
  }
}

if (!bin || !existsSync(bin)) {
  console.log(`startup: no program at ${bin}`);
  process.exit(1);
}
const results = [];
for (let i = 0; i < RUNS; i++) results.push(await once());
console.log(`startup: exec to first render, median of ${RUNS}: ${median(results.map((r) => r.ms)).toFixed(0)} ms`);
console.log(`startup: resident memory with ${results[0].processes} processes: ` +
  `RSS ${(median(results.map((r) => r.rss)) / 1024).toFixed(1)} MiB, ` +
  `PSS ${(median(results.map((r) => r.pss)) / 1024).toFixed(1)} MiB`);
