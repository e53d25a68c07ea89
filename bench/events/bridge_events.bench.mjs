// Events per second from a native worker thread into the real page through the
// window bridge (the path terminal output takes), measured on the window harness.
import { existsSync } from 'node:fs';
import path from 'node:path';
import { Driver, isolatedEnv } from '../../e2e/window/webdriver.mjs';

const harness = path.join(process.env.ORADEL_BUILD ?? 'build', 'oradel_window_harness');
const COUNT = Number(process.env.BRIDGE_EVENTS ?? 200000);

if (!existsSync(harness)) {
  console.log(`bridge events: skipped (no ${harness})`);
  process.exit(0);
}

const home = isolatedEnv();
const driver = await Driver.start(home.env);
try {
  await driver.newSession(harness, ['--automation']);
  await driver.waitFor(async () => (await driver.title()) === 'Oradel', 'the page title');
  // A full read of a terminal's output, colours and all, as the pty reader sends it.
  const read = '\x1b[1;32mok\x1b[0m build/src/x.o \u2500 gr\u00f6\u00dfe 42\r\n'.repeat(1600);
  const cases = [
    ['small (1 byte)', 'x', COUNT, { payload: 'x', count: COUNT }],
    ['terminal chunk (4 KiB)', 'x'.repeat(4096), COUNT / 20, { payload: 'x'.repeat(4096), count: COUNT / 20 }],
    ['full terminal read (64 KiB of text)', read, COUNT / 400, { each: [read], count: COUNT / 400 }],
  ];
  for (const [label, payload, count, emitted] of cases) {
    const result = await driver.executeAsync(
      `const [emitted, count, done] = arguments;
       const bridge = window.__ORADEL__;
       let got = 0, deliveries = 0, inBatch = false;
       const start = performance.now();
       const id = bridge.addListener('pty:data', () => {
         if (!inBatch) { deliveries++; inBatch = true; queueMicrotask(() => (inBatch = false)); }
         if (++got === count) done({ ms: performance.now() - start, deliveries });
       });
       bridge.invoke('plugin:event|listen', { event: 'pty:data', target: { kind: 'Any' }, handler: id })
         .then(() => bridge.invoke('emit', { event: 'pty:data', ...emitted }))
         .catch((e) => done({ error: String(e) }));`,
      [emitted, count],
    );
    if (result.error) throw new Error(result.error);
    const perSecond = Math.round((count / result.ms) * 1000);
    const mbps = ((count * payload.length) / 1e6 / (result.ms / 1000)).toFixed(1);
    console.log(`bridge events, ${label}: ${count} events in ${result.ms.toFixed(0)} ms = ${perSecond} events/s, ${mbps} MB/s, ${result.deliveries} script deliveries`);
  }
} finally {
  await driver.stop();
  home.cleanup();
}
