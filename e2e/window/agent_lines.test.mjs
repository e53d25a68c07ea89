// The lines the agent is given for a selection in the real window are the
// lines of the file on disk: those read while the page has not written the
// file, those written after.
import assert from 'node:assert/strict';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { connectClient } from './endpoint.mjs';
import { Driver, isolatedEnv } from './webdriver.mjs';

const binary = process.env.ORADEL_BIN;
const END = '\uE010';
// Two lines of one paragraph in the file become two blocks, written apart.
const DOC = '# Soft\n\nline a\nline b\n\ntarget words here';

describe("the agent's lines in the real window", { skip: !binary || !existsSync(binary) ? 'no program built' : false }, () => {
  let home;
  let driver;
  let client;
  let file;

  before(async () => {
    home = isolatedEnv();
    file = path.join(home.root, 'soft.md');
    writeFileSync(file, DOC);
    driver = await Driver.start(home.env);
    await driver.newSession(binary, ['--automation', file]);
    await driver.waitFor(async () => (await driver.execute(`return document.querySelectorAll('.editor .block').length`)) === 4, 'the document');
    await driver.waitFor(() => existsSync(path.join(home.root, '.claude', 'ide')), 'the endpoint');
    client = await connectClient(home, driver);
  });

  after(async () => {
    client?.close();
    await driver?.stop();
    home?.cleanup();
  });

  // Double-clicks "target" and answers the line the agent is told, by notification and by tool.
  const selectTarget = async () => {
    const seen = client.inbox.length;
    const at = await driver.execute(`
      const block = [...document.querySelectorAll('.editor .block')].at(-1);
      const r = document.createRange();
      r.setStart(block.firstChild, 1);
      r.setEnd(block.firstChild, 2);
      const b = r.getBoundingClientRect();
      return { x: Math.round(b.left + b.width / 2), y: Math.round(b.top + b.height / 2) };`);
    const press = [{ type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }];
    // GTK takes a press within 400 ms of the last one near it as one more click:
    // a hand coming back to the word waits longer than that.
    const apart = { type: 'pause', duration: 500 };
    await driver.request('POST', `/session/${driver.session}/actions`, {
      actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' },
        actions: [apart, { type: 'pointerMove', x: at.x, y: at.y, origin: 'viewport' }, ...press, ...press] }],
    });
    await driver.request('DELETE', `/session/${driver.session}/actions`);
    const changed = await driver.waitFor(
      async () => client.inbox.slice(seen).findLast((m) => m.method === 'selection_changed' && m.params.text === 'target'),
      'the selection reported',
    );
    const tool = await client.call('getCurrentSelection');
    return [changed.params.selection.start.line, tool.selection.start.line];
  };

  it("the line is the file's own, before and after a write of an edit above it", async () => {
    assert.equal(DOC.split('\n')[5], 'target words here');
    assert.deepEqual(await selectTarget(), [6, 6]);

    await driver.click('.editor h1.block');
    await driver.request('POST', `/session/${driver.session}/actions`, {
      actions: [{ type: 'key', id: 'kb', actions: [END, '!'].flatMap((value) => [{ type: 'keyDown', value }, { type: 'keyUp', value }]) }],
    });
    await driver.request('DELETE', `/session/${driver.session}/actions`);
    await driver.waitFor(() => readFileSync(file, 'utf8').startsWith('# Soft!'), 'the edit written');
    // Only the edited line changed: the file's lines stay where they were.
    assert.equal(readFileSync(file, 'utf8'), DOC.replace('# Soft', '# Soft!'));
    assert.deepEqual(await selectTarget(), [6, 6]);
  });
});
