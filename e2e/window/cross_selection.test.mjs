// A mouse drag from one paragraph into the next in the real window: both are
// highlighted by the page, and a real endpoint client gets both texts with the
// lines of both blocks in the file.
import assert from 'node:assert/strict';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { CTRL, chord } from './elements.mjs';
import { connectClient } from './endpoint.mjs';
import { Driver, isolatedEnv } from './webdriver.mjs';

const binary = process.env.ORADEL_BIN;
const DOC = '# Title\n\nAlpha one\n\nBeta two\n\n```\ncode\n```';

// A new window on the document for the tests of a suite, with a client of its endpoint.
function windowOnDocument() {
  const w = {};
  before(async () => {
    w.home = isolatedEnv();
    w.docPath = path.join(w.home.root, 'cross.md');
    writeFileSync(w.docPath, DOC);
    w.driver = await Driver.start(w.home.env);
    const { driver } = w;
    await driver.newSession(binary, ['--automation', w.docPath]);
    await driver.request('POST', `/session/${driver.session}/window/rect`, { width: 1200, height: 800 });
    await driver.waitFor(async () => (await driver.execute(`return document.querySelectorAll('.editor .block').length`)) === 4, 'the document');
    await driver.waitFor(() => existsSync(path.join(w.home.root, '.claude', 'ide')), 'the endpoint');
    w.client = await connectClient(w.home, driver);
  });
  after(async () => {
    w.client?.close();
    await w.driver?.stop();
    w.home?.cleanup();
  });
  return w;
}

// `above`: pixels above the first line where the press lands, in the margin between rows;
// `steps`: moves of equal length from the press to the release, else a short move and then one long one.
async function drag({ driver, client, docPath }, { above = 0, steps = 0 } = {}) {
  const seen = client.inbox.length;
  // The left edge of the first character of "Alpha one" and the right edge of the last of "Beta two".
  const [from, to] = await driver.execute(`
    const blocks = document.querySelectorAll('.editor .block');
    const edge = (i, atEnd) => {
      const node = blocks[i].firstChild;
      const r = document.createRange();
      const o = atEnd ? node.length - 1 : 0;
      r.setStart(node, o);
      r.setEnd(node, o + 1);
      const b = r.getBoundingClientRect();
      return { x: Math.round(atEnd ? b.right - 1 : b.left + 1), y: Math.round(b.top + b.height / 2) };
    };
    return [edge(1, false), edge(2, true)];`);
  if (above) from.y = Math.round(from.y - (await driver.execute(`return document.querySelectorAll('.editor .block')[1].getBoundingClientRect().height`)) / 2 - above);
  await driver.request('POST', `/session/${driver.session}/actions`, {
    actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: [
      { type: 'pointerMove', x: from.x, y: from.y, origin: 'viewport' },
      { type: 'pointerDown', button: 0 },
      ...(steps > 0
        ? Array.from({ length: steps }, (_, i) => ({
            type: 'pointerMove',
            x: Math.round(from.x + ((to.x - from.x) * (i + 1)) / steps),
            y: Math.round(from.y + ((to.y - from.y) * (i + 1)) / steps),
            origin: 'viewport',
            duration: 25,
          }))
        : [
            { type: 'pointerMove', x: from.x + 20, y: from.y, origin: 'viewport', duration: 50 },
            { type: 'pointerMove', x: to.x, y: to.y, origin: 'viewport', duration: 150 },
          ]),
      { type: 'pointerUp', button: 0 },
    ] }],
  });
  await driver.request('DELETE', `/session/${driver.session}/actions`);

  const changed = await driver.waitFor(
    async () => client.inbox.slice(seen).findLast((m) => m.method === 'selection_changed' && m.params.text.includes('Beta')),
    'the selection reported',
  );
  const shown = await driver.execute(`
    const h = CSS.highlights.get('editor-cross-select');
    return { parts: h ? [...h].map((r) => r.toString()) : [], own: document.getSelection().toString() };`);
  assert.deepEqual(shown, { parts: ['Alpha one', 'Beta two'], own: '' }, 'the page highlights both blocks, the browser nothing of its own');
  const lines = readFileSync(docPath, 'utf8').split('\n');
  for (const selection of [changed.params, await client.call('getCurrentSelection')]) {
    // The two blocks with the break the file has between them.
    assert.equal(selection.text, 'Alpha one\n\nBeta two');
    // Positions count lines from 0: file lines 3 to 5.
    assert.deepEqual([selection.selection.start.line, selection.selection.end.line], [2, 4]);
    assert.deepEqual([lines[2], lines[4]], ['Alpha one', 'Beta two']);
  }
  // Nothing that comes after the release replaces it.
  await new Promise((r) => setTimeout(r, 1000));
  const last = client.inbox.findLast((m) => m.method === 'selection_changed');
  assert.equal(last.params.text, 'Alpha one\n\nBeta two', 'no later report of one block only');
}

describe('a selection across blocks in the real window', { skip: !binary || !existsSync(binary) ? 'no program built' : false }, () => {
  const w = windowOnDocument();

  // Where the focus is when the drag begins, and whether the terminal panel is open.
  const cases = [
    ['the panel closed, nothing focused', async () => {}],
    ['the panel closed, a block focused', async (driver) => driver.click('.editor h1.block')],
    ['the panel open after a command, the terminal focused', async (driver) => {
      await chord(driver, CTRL, '`');
      const textarea = await driver.waitFor(() => driver.execute(`return document.querySelector('.terminal .xterm-helper-textarea')`), 'the terminal');
      await driver.request('POST', `/session/${driver.session}/element/${Object.values(textarea)[0]}/value`, { text: 'echo ran-$((40+2))\uE007' });
      await driver.waitFor(async () => (await driver.execute(`return document.querySelector('.terminal .xterm-rows')?.innerText ?? ''`)).includes('ran-42'), 'the command run');
    }],
    ['the panel open, a block focused', async (driver) => driver.click('.editor h1.block')],
    ['the press a little above the first line', async () => {}, 5],
  ];
  for (const [k, [label, setUp, above]] of cases.entries()) {
    it(`a drag from the start of one paragraph to the end of the next selects both, for the eye and for the agent (${label})`, async () => {
      const { driver, client } = w;
      if (k > 0) {
        // The last case's selection ends first, so this one is news to the agent.
        const seen = client.inbox.length;
        await driver.click('.editor h1.block');
        await driver.waitFor(() => client.inbox.slice(seen).some((m) => m.method === 'selection_changed' && m.params.text === ''), 'the last selection gone');
      }
      await setUp(driver);
      await drag(w, { above });
    });
  }

  it('a cut of the selection across blocks takes its highlight and its popup with it', async () => {
    const { driver, client } = w;
    // The same selection made again would be no news to the agent: the last one ends first.
    const seen = client.inbox.length;
    await driver.click('.editor h1.block');
    await driver.waitFor(() => client.inbox.slice(seen).some((m) => m.method === 'selection_changed' && m.params.text === ''), 'the last selection gone');
    await drag(w);
    await driver.waitFor(() => driver.execute(`return !!document.querySelector('.selection-popup')`), 'the selection popup');
    await chord(driver, CTRL, 'x');
    await driver.waitFor(async () => !(await driver.execute(`return document.querySelectorAll('.editor .block').length === 4`)), 'the cut');
    await new Promise((r) => setTimeout(r, 300));
    const left = await driver.execute(`
      const h = CSS.highlights.get('editor-cross-select');
      return { popup: !!document.querySelector('.selection-popup'), highlight: h ? [...h].map((r) => r.toString()) : [] };`);
    assert.deepEqual(left, { popup: false, highlight: [] });
  });
});

// The whole road from the window's start: the panel opened, a command run in
// it, the panel collapsed to its bar and shown again from the bar, then the drag.
describe('a drag across blocks after the terminal panel was collapsed and shown again', { skip: !binary || !existsSync(binary) ? 'no program built' : false }, () => {
  const w = windowOnDocument();

  it('selects both blocks, for the eye and for the agent', async () => {
    const { driver } = w;
    await chord(driver, CTRL, '`');
    await driver.waitFor(() => driver.execute(`return document.querySelector('.terminal')?.dataset.session === 'running'`), 'the session');
    await driver.click('.terminal .xterm-screen');
    const textarea = await driver.execute(`return document.querySelector('.terminal .xterm-helper-textarea')`);
    await driver.request('POST', `/session/${driver.session}/element/${Object.values(textarea)[0]}/value`, { text: 'echo hi-$((6*7)) $PWD\uE007' });
    await driver.waitFor(async () => (await driver.execute(`return document.querySelector('.terminal .xterm-rows')?.innerText ?? ''`)).includes('hi-42 /'), 'the command run');
    await chord(driver, CTRL, '`');
    await driver.waitFor(() => driver.execute(`return !!document.querySelector('.terminal-minbar')`), 'the collapsed bar');
    await driver.click('.terminal-minbar__main');
    await driver.waitFor(() => driver.execute(`return !document.querySelector('.terminal-minbar') && !!document.querySelector('.terminal:not(.terminal--hidden)')`), 'the panel shown');
    await drag(w, { steps: 6 });
  });
});
