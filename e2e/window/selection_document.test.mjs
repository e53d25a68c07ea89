// A selection belongs to the document it was made in, in the real window: a
// switch to another tab leaves the agent no selection of the other file, and
// the terminal's selection button goes with it.
import assert from 'node:assert/strict';
import { existsSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { CTRL, chord, clickText } from './elements.mjs';
import { connectClient } from './endpoint.mjs';
import { Driver, isolatedEnv } from './webdriver.mjs';

const binary = process.env.ORADEL_BIN;

describe('a selection and the tab it was made in, in the real window', { skip: !binary || !existsSync(binary) ? 'no program built' : false }, () => {
  let home;
  let driver;
  let client;
  let a;
  let b;

  const firstBlock = () => driver.execute(`return document.querySelector('.editor .block')?.textContent ?? null`);
  const showTab = async (name, text) => {
    await clickText(driver, '.tabbar__title', name);
    await driver.waitFor(async () => (await firstBlock()) === text, `${name} shown`);
  };

  before(async () => {
    home = isolatedEnv();
    a = path.join(home.root, 'a.md');
    b = path.join(home.root, 'b.md');
    writeFileSync(a, 'Alpha text here\n');
    writeFileSync(b, 'Bravo words\n');
    driver = await Driver.start(home.env);
    await driver.newSession(binary, ['--automation', a]);
    await driver.waitFor(async () => (await firstBlock()) === 'Alpha text here', 'a.md');
    await driver.waitFor(() => existsSync(path.join(home.root, '.claude', 'ide')), 'the endpoint');
    client = await connectClient(home, driver);
    await clickText(driver, '.sidebar__name', 'b.md');
    await driver.waitFor(async () => (await firstBlock()) === 'Bravo words', 'b.md in a second tab');
    // The terminal panel, whose header offers the selection.
    await chord(driver, CTRL, '`');
    await driver.waitFor(() => driver.execute(`return !!document.querySelector('.terminal')`), 'the terminal panel');
  });

  after(async () => {
    client?.close();
    await driver?.stop();
    home?.cleanup();
  });

  it('a switch to another tab reports an empty selection for it, never the other file’s text', async () => {
    await showTab('a.md', 'Alpha text here');
    const seen = client.inbox.length;
    await driver.execute(`
      const node = document.querySelector('.editor .block').firstChild;
      const range = document.createRange();
      range.setStart(node, 0);
      range.setEnd(node, 'Alpha text'.length);
      getSelection().removeAllRanges();
      getSelection().addRange(range);
      document.dispatchEvent(new MouseEvent('mouseup', { bubbles: true }));`);
    await driver.waitFor(
      async () => client.inbox.slice(seen).some((m) => m.method === 'selection_changed' && m.params.text === 'Alpha text' && m.params.filePath === a),
      'the selection in a.md reported',
    );
    await driver.waitFor(() => driver.execute(`return !!document.querySelector('.terminal__hbtn--selection')`), 'the selection button');

    const switched = client.inbox.length;
    await showTab('b.md', 'Bravo words');
    await driver.waitFor(async () => (await client.call('getCurrentSelection')).isEmpty === true, 'no selection in b.md');
    // Everything reported since names b.md with nothing selected.
    await new Promise((r) => setTimeout(r, 500));
    const reports = client.inbox.slice(switched).filter((m) => m.method === 'selection_changed').map((m) => [m.params.filePath, m.params.text]);
    assert.ok(reports.length > 0, 'the switch is reported');
    assert.deepEqual(reports, reports.map(() => [b, '']));
    assert.equal(await driver.execute(`return !!document.querySelector('.terminal__hbtn--selection')`), false, 'no selection button for b.md');
  });
});
