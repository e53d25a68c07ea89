import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { windowEngine } from './sessionEngine.mjs';
import { Driver, isolatedEnv } from './webdriver.mjs';
const bin = process.env.ORADEL_BIN;
describe('debug', () => {
  let home, driver, engine, file;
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
  after(async () => { await driver?.stop(); home?.cleanup(); });
  it('case', async () => {
    const c = JSON.parse(process.env.DCASE);
    await engine.load(c.seed);
    for (const step of c.steps) {
      await engine.run(step);
      const s = await engine.snapshot();
      console.log('STEP', JSON.stringify(step), JSON.stringify(s.markdown), JSON.stringify(s.selection), s.problems.join(';').slice(0, 200));
    }
    console.log('HTML', await driver.execute("return Array.from(document.querySelectorAll('.editor [data-block-id]')).map(r => r.querySelector('.block').outerHTML).join('\\n')"));
  });
});
