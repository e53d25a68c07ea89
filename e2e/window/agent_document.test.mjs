// Typing in the real window with pauses between keys, as a person types: after
// every report the agent endpoint holds the document as the page has it,
// characters beyond the Basic Multilingual Plane included.
import assert from 'node:assert/strict';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { connectClient } from './endpoint.mjs';
import { Driver, isolatedEnv } from './webdriver.mjs';

const binary = process.env.ORADEL_BIN;
const DOC = '# Title\n\nAlpha one\n\nBeta \u{1F600} two';

describe('the document the agent reads in the real window', { skip: !binary || !existsSync(binary) ? 'no program built' : false }, () => {
  let home;
  let driver;
  let docPath;

  before(async () => {
    home = isolatedEnv();
    docPath = path.join(home.root, 'typed.md');
    writeFileSync(docPath, DOC);
    driver = await Driver.start(home.env);
    await driver.newSession(binary, ['--automation', docPath]);
    await driver.waitFor(async () => (await driver.execute(`return document.querySelectorAll('.editor .block').length`)) === 3, 'the document');
    await driver.waitFor(() => existsSync(path.join(home.root, '.claude', 'ide')), 'the endpoint');
  });

  after(async () => {
    await driver?.stop();
    home?.cleanup();
  });

  it('follows keys typed with pauses, report by report', async () => {
    const client = await connectClient(home, driver);
    const agentText = async () => (await client.callText('getCurrentDocument')).replace(/^File: [^\n]*\n\n/, '');
    const pageText = () => driver.execute(`return document.querySelectorAll('.editor .block')[2].textContent`);
    try {
      // Three places in the last paragraph: after the emoji, at its end, at its start.
      const steps = [
        ['after the emoji', 'Beta \u{1F600}'.length, ['!', '\uE003', 'x']],
        ['at the end', 'Beta \u{1F600}x two'.length, [' ', '\u00E9', '\u{1F601}']],
        ['at the start, Delete', 0, ['\uE017', 'Z']],
      ];
      for (const [where, offset, keys] of steps) {
        await driver.execute(
          `const el = document.querySelectorAll('.editor .block')[2];
           el.focus();
           getSelection().collapse(el.firstChild, arguments[0]);`,
          [offset],
        );
        for (const value of keys) {
          await driver.request('POST', `/session/${driver.session}/actions`, {
            actions: [{ type: 'key', id: 'kb', actions: [{ type: 'keyDown', value }, { type: 'keyUp', value }] }],
          });
          // Longer than the page waits before it reports an edit.
          await new Promise((r) => setTimeout(r, 300));
          const shown = await pageText();
          await driver.waitFor(async () => (await agentText()).endsWith(`\n\n${shown}`), `the agent's text ${where} to end in «${shown}»`);
        }
      }
      assert.equal(await pageText(), 'Zeta \u{1F600}x two \u00E9\u{1F601}');
      // The file the autosave wrote and the agent's text agree.
      await driver.waitFor(async () => readFileSync(docPath, 'utf8') === (await agentText()), 'the file and the agent agree');
      assert.equal(await agentText(), '# Title\n\nAlpha one\n\nZeta \u{1F600}x two \u00E9\u{1F601}');
    } finally {
      client.close();
    }
  });
});
