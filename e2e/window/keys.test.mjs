// The typing sessions of the Chromium key table in the real WebKitGTK window,
// with real key events through WebDriver's actions. Each document is seeded and
// read back through the markdown text mode, as a user would.
import assert from 'node:assert/strict';
import { existsSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { KEY_CASES } from '../page/editor/keyCases.mjs';
import { probeScript } from '../page/editor/sessions/probeBundle.mjs';
import { windowSteps } from './sessionEngine.mjs';
import { Driver, isolatedEnv } from './webdriver.mjs';

const bin = process.env.ORADEL_BIN;

describe('typing sessions in the real window', { skip: !bin || !existsSync(bin) ? `no program at ${bin}` : false }, () => {
  let home;
  let driver;

  let steps;
  const run = async (list) => {
    for (const step of list) await steps.run(step);
  };

  before(async () => {
    home = isolatedEnv();
    const file = path.join(home.root, 'keys.md');
    writeFileSync(file, 'start\n');
    driver = await Driver.start(home.env);
    await driver.newSession(bin, ['--automation', file]);
    await driver.waitFor(() => driver.execute("return !!document.querySelector('.editor [data-block-id]')"), 'the editor');
    steps = windowSteps(driver);
    // The probe places the table's clicks and drags at characters.
    await driver.execute(`${await probeScript()}\nwindow.__sessionProbe = __sessionProbe;`);
  });

  after(async () => {
    await driver?.stop();
    home?.cleanup();
  });

  for (const c of KEY_CASES) {
    it(c.name, async () => {
      await steps.seed(c.seed);
      await run(c.steps);
      const { markdown, shown, fresh } = await steps.rowsShownAndFresh();
      assert.equal(markdown, c.md);
      assert.deepEqual(shown, fresh, 'the rows as a fresh render shows them');
      if (c.clip !== undefined) assert.equal(await steps.clipboardText(), c.clip);
      if (c.then) {
        await run(c.then);
        assert.equal(await steps.markdown(), c.md2);
      }
    });
  }
});
