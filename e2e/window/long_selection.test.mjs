// Long selections in the real window: a drag held at the column's bottom edge
// scrolls it, keeps its start while the rows it began in leave the page, and
// hands the same text to the highlight, the clipboard and the agent; Shift+click
// extends from the caret across the blocks between.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { CTRL, chord } from './elements.mjs';
import { connectClient } from './endpoint.mjs';
import { Driver, isolatedEnv } from './webdriver.mjs';

const binary = process.env.ORADEL_BIN;
const SHIFT = '\uE008';
const names = (from, to) => Array.from({ length: to - from + 1 }, (_, i) => `B${from + i}`);

// The viewport point at offset `offset` of the block that shows `text` (a built row).
const pointIn = (driver, text, offset) =>
  driver.execute(
    `const [text, offset] = arguments;
     const block = [...document.querySelectorAll('.editor .block')].find((b) => b.textContent === text);
     if (!block) return null;
     const node = block.querySelector('.block__text')?.firstChild ?? block.firstChild;
     const r = document.createRange();
     r.setStart(node, offset);
     r.setEnd(node, offset + 1);
     const b = r.getBoundingClientRect();
     return { x: Math.round(b.left + 1), y: Math.round(b.top + b.height / 2) };`,
    [text, offset],
  );

const clipboard = () => spawnSync('xclip', ['-selection', 'clipboard', '-o'], { encoding: 'utf8' }).stdout;

describe('long selections in the real window', { skip: !binary || !existsSync(binary) ? 'no program built' : false }, () => {
  let home;
  let driver;
  let client;

  before(async () => {
    home = isolatedEnv();
    driver = await Driver.start(home.env);
  });

  after(async () => {
    client?.close();
    await driver?.stop();
    home?.cleanup();
  });

  const open = async (count) => {
    const file = path.join(home.root, `long-${count}.md`);
    writeFileSync(file, names(1, count).join('\n\n'));
    client?.close();
    if (driver.session) await driver.request('DELETE', `/session/${driver.session}`);
    await driver.newSession(binary, ['--automation', file]);
    await driver.request('POST', `/session/${driver.session}/window/rect`, { width: 1200, height: 800 });
    await driver.waitFor(async () => (await pointIn(driver, 'B1', 0)) !== null, 'the document');
    await driver.waitFor(() => existsSync(path.join(home.root, '.claude', 'ide')), 'the endpoint');
    client = await connectClient(home, driver);
  };

  // The agent's last selection that holds `needle`, by notification and by tool.
  const reported = async (seen, check) => {
    const changed = await driver.waitFor(
      async () => client.inbox.slice(seen).findLast((m) => m.method === 'selection_changed' && check(m.params.text)),
      'the selection reported',
    );
    return [changed.params, await client.call('getCurrentSelection')];
  };

  // Presses at `from`, moves through `via` to `edge` and holds the button there
  // until the selection reaches B`min` or later (B`max` or earlier), then lets
  // go: how fast the column scrolls is the machine's business. The selection
  // follows the text nearest the pointer inside the column, which under the
  // edge can be a block short of the one under the pointer.
  const holdAtEdge = async (from, via, edge, { min = null, max = null }) => {
    const pointer = (actions) =>
      driver.request('POST', `/session/${driver.session}/actions`, {
        actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }],
      });
    await pointer([
      { type: 'pointerMove', x: from.x, y: from.y, origin: 'viewport' },
      { type: 'pointerDown', button: 0 },
      { type: 'pointerMove', x: via.x, y: via.y, origin: 'viewport', duration: 100 },
      { type: 'pointerMove', x: edge.x, y: edge.y, origin: 'viewport', duration: 300 },
    ]);
    await driver.waitFor(
      () =>
        driver.execute(
          `const [min, max] = arguments;
           const ranges = [...(CSS.highlights.get('editor-cross-select') ?? [])];
           const at = (node) => (node?.nodeType === 1 ? node : node?.parentElement);
           const block = (r) => Number(at(r?.startContainer)?.closest('.block')?.textContent.slice(1));
           const n = block(min === null ? ranges[0] : ranges.at(-1));
           return Number.isFinite(n) && (min === null || n >= min) && (max === null || n <= max);`,
          [min, max],
        ),
      'the column scrolled while the button is held',
    );
    await pointer([{ type: 'pointerUp', button: 0 }]);
    await driver.request('DELETE', `/session/${driver.session}/actions`);
  };

  const highlighted = () =>
    driver.execute(`const h = CSS.highlights.get('editor-cross-select'); return h ? [...h].map((r) => r.toString()) : [];`);

  for (const count of [300, 5000]) {
    it(`a drag held at the bottom edge scrolls and selects from B1 to the block under the pointer (${count} blocks)`, async () => {
      await open(count);
      const from = await pointIn(driver, 'B1', 0);
      const edge = await driver.execute(`
        let s = document.querySelector('.editor__inner').parentElement;
        while (!['auto', 'scroll'].includes(getComputedStyle(s).overflowY)) s = s.parentElement;
        const box = s.getBoundingClientRect();
        const y = Math.round(Math.min(box.bottom, window.innerHeight) - 6);
        // The last block above the edge before anything scrolls.
        const above = [...document.querySelectorAll('.editor .block')].filter((b) => b.getBoundingClientRect().top < y).length;
        return { x: Math.round(box.left + box.width / 2), y, above };`);
      const seen = client.inbox.length;
      await holdAtEdge(from, { x: from.x + 10, y: from.y + 60 }, edge, { min: edge.above + 5 });
      const selections = await reported(seen, (t) => t.startsWith('B1\n\nB2\n\nB3'));
      // Positions count lines from 0; block Bk stands on file line 2k - 1.
      const last = selections[0].selection.end.line;
      const k = last / 2 + 1;
      assert.ok(k >= edge.above + 5, `the column scrolled on while the button was held (the selection ends in B${k}, B${edge.above} stood at the edge)`);
      // The blocks' markdown, as the file holds them.
      const text = names(1, k).join('\n\n');
      for (const selection of selections) {
        assert.equal(selection.text, text);
        assert.deepEqual([selection.selection.start.line, selection.selection.end.line], [0, last]);
      }
      const parts = await highlighted();
      assert.equal(parts.at(-1), `B${k}`, 'the highlight reaches the block under the pointer');
      assert.equal(parts.join('\n\n'), text.slice(text.length - parts.join('\n\n').length), 'the highlight shows the end of the same text');
      // The clipboard holds the blocks' markdown, one after another as the file holds them.
      await chord(driver, CTRL, 'c');
      const copied = text;
      await driver.waitFor(() => clipboard() === copied, `the selected blocks' markdown on the clipboard (it holds ${JSON.stringify(clipboard().slice(0, 80))})`);
    });
  }

  it('a drag held at the top edge, under the tab bar, scrolls up and selects from the block under the pointer to the last', async () => {
    await open(300);
    await driver.click('.editor .block');
    await chord(driver, CTRL, '\uE010');
    const last = 'B300';
    const from = await driver.waitFor(() => pointIn(driver, last, 3), 'the last block on screen');
    const edge = await driver.execute(`
      const tabs = document.querySelector('.tabbar').getBoundingClientRect();
      const y = Math.round(tabs.bottom + 6);
      const below = [...document.querySelectorAll('.editor .block')].find((b) => b.getBoundingClientRect().bottom > y);
      return { x: Math.round(tabs.left + tabs.width / 2), y, first: Number(below.textContent.slice(1)) };`);
    const seen = client.inbox.length;
    await holdAtEdge({ x: from.x + 4, y: from.y }, { x: from.x, y: from.y - 60 }, edge, { max: edge.first - 5 });
    const selections = await reported(seen, (t) => t.endsWith('B299\n\nB300'));
    const first = selections[0].selection.start.line / 2 + 1;
    assert.ok(first <= edge.first - 5, `the column scrolled up while the button was held (the selection starts in B${first}, B${edge.first} stood at the edge)`);
    for (const selection of selections) {
      assert.equal(selection.selection.end.line, 598);
      // The blocks after the first whole, of the first the part after the pointer.
      // (None of the first when the pointer stood at its end.)
      const rest = names(first + 1, 300).join('\n\n');
      assert.ok(selection.text.endsWith(rest), selection.text.slice(0, 12));
      const head = selection.text.slice(0, -rest.length);
      assert.ok(head === '' || (head.endsWith('\n\n') && `B${first}`.endsWith(head.slice(0, -2))), selection.text.slice(0, 12));
    }
  });

  it('Shift+click extends from the caret across the blocks between, as a drag does', async () => {
    await open(300);
    const start = await pointIn(driver, 'B2', 1);
    const end = await pointIn(driver, 'B6', 1);
    const seen = client.inbox.length;
    await driver.request('POST', `/session/${driver.session}/actions`, {
      actions: [
        { type: 'key', id: 'kb', actions: [{ type: 'pause' }, { type: 'pause' }, { type: 'pause' }, { type: 'keyDown', value: SHIFT }, { type: 'pause' }, { type: 'pause' }, { type: 'keyUp', value: SHIFT }] },
        { type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: [
          { type: 'pointerMove', x: start.x, y: start.y, origin: 'viewport' },
          { type: 'pointerDown', button: 0 },
          { type: 'pointerUp', button: 0 },
          { type: 'pause', duration: 600 },
          { type: 'pointerMove', x: end.x, y: end.y, origin: 'viewport' },
          { type: 'pointerDown', button: 0 },
          { type: 'pointerUp', button: 0 },
        ] },
      ],
    });
    await driver.request('DELETE', `/session/${driver.session}/actions`);
    // The same text the clipboard gets: the blocks' markdown.
    const text = '2\n\nB3\n\nB4\n\nB5\n\nB';
    for (const selection of await reported(seen, (t) => t === text)) {
      assert.equal(selection.text, text);
      assert.deepEqual([selection.selection.start.line, selection.selection.end.line], [2, 10]);
    }
    assert.deepEqual(await highlighted(), ['2', 'B3', 'B4', 'B5', 'B']);
    await chord(driver, CTRL, 'c');
    const copied = text;
    await driver.waitFor(() => clipboard() === copied, `the selected blocks' markdown on the clipboard (it holds ${JSON.stringify(clipboard().slice(0, 80))})`);
  });
});
