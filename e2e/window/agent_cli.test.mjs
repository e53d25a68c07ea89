// The real agent CLI, started from the terminal panel of the real window, and
// what it tells its model of the user's selection. The CLI reaches for the
// internet, so everything runs in a network namespace of its own with only
// the loopback interface up; the model is a scripted one on 127.0.0.1 that
// keeps every request.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, it } from 'node:test';
import { CTRL, chord, clickText } from './elements.mjs';
import { connectClient } from './endpoint.mjs';
import { startScriptedModel, promptTexts } from './scriptedModel.mjs';
import { Driver, isolatedEnv } from './webdriver.mjs';

const binary = process.env.ORADEL_BIN;
const cliBin = path.join(import.meta.dirname, '..', 'node_modules', '.bin');
const INSIDE = 'ORADEL_LOOPBACK_ONLY';
const loopbackOnly = () => spawnSync('unshare', ['-n', 'true']).status === 0;
const skip = !binary || !existsSync(binary) ? 'no program built' : !existsSync(path.join(cliBin, 'claude')) ? 'no agent CLI installed' : false;

// Lines of the file: a word on line 3, a table cell on line 9, a code line 14.
const LINES_DOC = [
  '# Lines', '', 'pick word here', '',
  '| h1 | h2 |', '| :--- | :--- |', '| a | b |', '| c | d |', '| e | cell9 |', '',
  '```js', 'const a = 1;', 'const b = 2;', 'const target = 3;', '```', '',
  'Para one', '', 'Para two',
].join('\n');

if (!process.env[INSIDE]) {
  describe('the real agent CLI in the real window', { skip: skip || (!loopbackOnly() && 'no network namespaces here') }, () => {
    it('runs with only the loopback interface', () => {
      const file = fileURLToPath(import.meta.url);
      // A test run of its own, not one reporting to this runner.
      const { NODE_TEST_CONTEXT: _, ...env } = process.env;
      const run = spawnSync('unshare', ['-n', 'sh', '-c', 'ip link set lo up && exec "$0" --test "$1"', process.execPath, file], {
        env: { ...env, [INSIDE]: '1' },
        encoding: 'utf8',
        timeout: 280_000,
      });
      assert.equal(run.status, 0, `${run.stdout}\n${run.stderr}`);
    });
  });
} else {
  describe('what the real agent CLI tells its model of the selection', () => {
    let home;
    let model;
    let driver;
    let client;
    let docs;
    let lines;
    let other;

    const screen = () => driver.execute(`return document.querySelector('.terminal .xterm-rows')?.innerText ?? ''`);
    const type = async (text) => {
      const id = Object.values(await driver.request('POST', `/session/${driver.session}/element`, { using: 'css selector', value: '.terminal .xterm-helper-textarea' }))[0];
      await driver.request('POST', `/session/${driver.session}/element/${id}/value`, { text });
    };
    // Asks the agent; answers the texts of the user turn the model then got.
    let asked = 0;
    const ask = async () => {
      const mark = `question ${++asked}`;
      await type(mark);
      await driver.waitFor(async () => (await screen()).includes(mark), 'the question typed');
      await type('\uE007');
      const request = await driver
        // The conversation's own request (it offers tools), not one for a title.
        .waitFor(() => model.requests.findLast((r) => r.body?.tools?.length > 0 && promptTexts([r]).some((t) => t.includes(mark))), `the model asked "${mark}"`, 60000)
        .catch(async (e) => {
          throw new Error(`${e.message}\n--- screen ---\n${await screen()}`);
        });
      // The turn of this question only: the texts after the last answer.
      const messages = request.body.messages;
      const turn = messages.slice(messages.findLastIndex((m) => m.role === 'assistant') + 1);
      await driver.waitFor(async () => (await screen()).includes('Noted.'), 'the answer shown').catch(() => {});
      return promptTexts([{ body: { messages: turn } }]).join('\n');
    };
    // "The user selected the lines A to B from PATH": [A, B, PATH], or null.
    const told = (text) => {
      const m = /selected the lines (\d+) to (\d+) from (\S+?):?\s/.exec(text);
      return m ? [Number(m[1]), Number(m[2]), m[3]] : null;
    };
    const selectText = (css, index, from, to) =>
      driver.execute(
        `const [css, index, from, to] = arguments;
         const el = document.querySelectorAll(css)[index];
         const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
         let node = walker.nextNode();
         while (node && node.data.length < to) node = walker.nextNode(); // past empty ones
         const range = document.createRange();
         range.setStart(node, from);
         range.setEnd(node, to);
         // Read before the page takes the selection: a table cell is drawn again when it gets the caret.
         const picked = range.toString();
         getSelection().removeAllRanges();
         getSelection().addRange(range);
         document.dispatchEvent(new MouseEvent('mouseup', { bubbles: true }));
         return picked;`,
        [css, index, from, to],
      );
    const reported = (text) =>
      driver.waitFor(() => client.inbox.some((m) => m.method === 'selection_changed' && m.params.text === text), `"${text}" reported`);

    before(async () => {
      home = isolatedEnv();
      docs = path.join(home.root, 'docs');
      mkdirSync(docs);
      lines = path.join(docs, 'lines.md');
      other = path.join(docs, 'other.md');
      writeFileSync(lines, LINES_DOC);
      writeFileSync(other, 'Other file text\n');
      model = await startScriptedModel('Noted.');
      // A user who has used the CLI before and trusts the folder.
      writeFileSync(
        path.join(home.root, '.claude.json'),
        JSON.stringify({ hasCompletedOnboarding: true, theme: 'dark', projects: { [docs]: { hasTrustDialogAccepted: true, hasCompletedProjectOnboarding: true } } }),
      );
      driver = await Driver.start({
        ...home.env,
        PATH: `${cliBin}:${process.env.PATH}`,
        ANTHROPIC_BASE_URL: model.url,
        ANTHROPIC_AUTH_TOKEN: 'scripted',
        CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC: '1',
        DISABLE_AUTOUPDATER: '1',
      });
      await driver.newSession(binary, ['--automation', lines]);
      await driver.request('POST', `/session/${driver.session}/window/rect`, { width: 1200, height: 900 });
      await driver.waitFor(async () => (await driver.execute(`return document.querySelectorAll('.editor .block').length`)) === 6, 'the document');
      await driver.waitFor(() => existsSync(path.join(home.root, '.claude', 'ide')), 'the endpoint');
      client = await connectClient(home, driver);
      await chord(driver, CTRL, '`');
      await driver.waitFor(() => driver.execute(`return document.querySelector('.terminal')?.dataset.session === 'running'`), 'the shell');
      await driver.click('.terminal__hbtn--label');
      await clickText(driver, '.terminal__menu-item', 'Claude Code');
      // The CLI's first turn is the document it was started with.
      await driver
        .waitFor(() => promptTexts(model.requests).some((t) => t.includes('lines.md')), 'the first turn', 90000)
        .catch(async (e) => {
          throw new Error(`${e.message}\n--- screen ---\n${await screen()}\n--- requests ---\n${model.requests.map((r) => r.path).join('\n')}`);
        });
    });

    after(async () => {
      client?.close();
      await driver?.stop();
      model?.close();
      home?.cleanup();
    });

    it('names the file line of a word, a table cell and a code line', async () => {
      const file = readFileSync(lines, 'utf8').split('\n');
      const cases = [
        ['a word', '.editor .block', 1, [5, 9], 'word', 3],
        ['a table cell', '.editor .block--table td', 5, [0, 5], 'cell9', 9],
        ['a code line', '.editor .block', 3, [32, 38], 'target', 14],
      ];
      for (const [name, css, index, [from, to], text, line] of cases) {
        assert.ok(file[line - 1].includes(text), `${name}: "${text}" is on line ${line} of the file`);
        assert.equal(await selectText(css, index, from, to), text, name);
        await reported(text);
        const turn = await ask();
        assert.deepEqual(told(turn), [line, line, lines], `${name}: ${turn}`);
      }
    });

    it('gets a drag over two paragraphs with the break between them', async () => {
      const [from, to] = await driver.execute(`
        const blocks = [...document.querySelectorAll('.editor .block')];
        const point = (block, atEnd) => {
          const node = block.firstChild;
          const r = document.createRange();
          r.setStart(node, atEnd ? node.length - 1 : 0);
          r.setEnd(node, atEnd ? node.length : 1);
          const b = r.getBoundingClientRect();
          return { x: Math.round(atEnd ? b.right - 1 : b.left + 1), y: Math.round(b.top + b.height / 2) };
        };
        const one = blocks.find((b) => b.textContent === 'Para one');
        const two = blocks.find((b) => b.textContent === 'Para two');
        return [point(one, false), point(two, true)];`);
      await driver.request('POST', `/session/${driver.session}/actions`, {
        actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: [
          { type: 'pointerMove', x: from.x, y: from.y, origin: 'viewport' },
          { type: 'pointerDown', button: 0 },
          { type: 'pointerMove', x: from.x + 20, y: from.y, origin: 'viewport', duration: 50 },
          { type: 'pointerMove', x: to.x, y: to.y, origin: 'viewport', duration: 150 },
          { type: 'pointerUp', button: 0 },
        ] }],
      });
      await driver.request('DELETE', `/session/${driver.session}/actions`);
      await reported('Para one\n\nPara two');
      const turn = await ask();
      assert.match(turn, /Para one\n\nPara two/, turn);
    });

    it('after a switch to another tab is told of no selection of the other file', async () => {
      await clickText(driver, '.sidebar__name', 'other.md');
      await driver.waitFor(async () => (await driver.execute(`return document.querySelector('.editor .block')?.textContent`)) === 'Other file text', 'other.md');
      await clickText(driver, '.tabbar__title', 'lines.md');
      await driver.waitFor(async () => (await driver.execute(`return document.querySelectorAll('.editor .block').length`)) === 6, 'lines.md again');
      assert.equal(await selectText('.editor .block', 0, 0, 5), 'Lines');
      await reported('Lines');
      await clickText(driver, '.tabbar__title', 'other.md');
      await driver.waitFor(async () => (await client.call('getCurrentSelection')).isEmpty === true, 'no selection in other.md');
      const turn = await ask();
      assert.equal(told(turn), null, turn);
      assert.doesNotMatch(turn, /Lines/, turn);
    });
  });
}
