// Random editing sessions in real Chromium: generated documents and steps,
// every step checked (see sessions/runSession.mjs). SESSION_SEEDS="1-200"
// (or "3,17") and SESSION_STEPS run more; a failing seed prints its case.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { startHarness } from './harness.mjs';
import { chromiumEngine, settle } from './sessions/chromiumEngine.mjs';
import { generateSession } from './sessions/generate.mjs';
import { probeScript } from './sessions/probeBundle.mjs';
import { runSession } from './sessions/runSession.mjs';
import { FIXED_SEEDS, sessionSeeds } from './sessions/seeds.mjs';

// The selection across blocks is drawn by the page's own listeners, mounted as the app mounts them.
const EXTRA = {
  'shell/testing/frameShortcuts.tsx': ['mountFrameShortcuts'],
  'agent/selectionListeners.ts': ['installSelectionListeners'],
};

let harness;
let engine;
before(async () => {
  harness = await startHarness({ extraExports: EXTRA });
  const page = await harness.open('');
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
  await page.evaluate((probe) => {
    window.harness.mountFrameShortcuts(window.ed);
    window.harness.installSelectionListeners({ blocks: () => window.ed.api().blocks, select() {}, hidePopup() {}, clearSelection() {} });
    const outside = document.createElement('button');
    outside.id = 'outside';
    outside.textContent = 'outside';
    document.body.prepend(outside);
    (0, eval)(probe);
  }, await probeScript());
  await settle(page);
  engine = chromiumEngine(page);
});
after(async () => {
  await harness?.close();
});

describe('random editing sessions in Chromium', () => {
  for (const seed of sessionSeeds(FIXED_SEEDS)) {
    it(`seed ${seed}`, async () => {
      const result = await runSession(engine, generateSession(seed, Number(process.env.SESSION_STEPS ?? 24)));
      if (!result.ok) console.log(`${result.message}\n  ${JSON.stringify(result.case)},`);
      assert.ok(result.ok, result.message);
      assert.deepEqual(harness.errors, []);
    });
  }
});
