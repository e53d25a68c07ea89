// Random editing sessions in the real WebKitGTK window, with real key and
// pointer actions through WebDriver: the generator, seeds and checks of the
// Chromium sessions (page/editor/sessions/). SESSION_SEEDS and SESSION_STEPS run more.
import assert from 'node:assert/strict';
import { existsSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { generateSession } from '../page/editor/sessions/generate.mjs';
import { runSession } from '../page/editor/sessions/runSession.mjs';
import { FIXED_SEEDS, sessionSeeds } from '../page/editor/sessions/seeds.mjs';
import { windowEngine } from './sessionEngine.mjs';
import { Driver, isolatedEnv } from './webdriver.mjs';

const bin = process.env.ORADEL_BIN;

describe('random editing sessions in the real window', { skip: !bin || !existsSync(bin) ? `no program at ${bin}` : false }, () => {
  let home;
  let driver;
  let engine;
  let file;

  before(async () => {
    home = isolatedEnv();
    file = path.join(home.root, 'sessions.md');
    writeFileSync(file, 'start\n');
    driver = await Driver.start(home.env);
    await driver.newSession(bin, ['--automation', file]);
    await driver.request('POST', `/session/${driver.session}/window/rect`, { width: 1200, height: 900 });
    await driver.waitFor(() => driver.execute("return !!document.querySelector('.editor [data-block-id]')"), 'the editor');
    engine = await windowEngine(driver, file);
  });

  after(async () => {
    await driver?.stop();
    home?.cleanup();
  });

  // Half the sessions run beside the terminal panel, open after a command, as
  // the program is used with an agent.
  const besidePanel = (seed) => seed % 2 === 1;
  for (const seed of sessionSeeds(FIXED_SEEDS)) {
    it(`seed ${seed}${besidePanel(seed) ? ', the terminal panel open' : ''}`, async () => {
      await engine.panel(besidePanel(seed));
      const result = await runSession(engine, generateSession(seed, Number(process.env.SESSION_STEPS ?? 24)));
      if (!result.ok) console.log(`${result.message}\n  ${JSON.stringify(result.case)},`);
      assert.ok(result.ok, result.message);
    });
  }
});
