// A real README none of us wrote, opened in the real window: one word
// replaced by a double click and typing changes that one line of the file,
// and the agent reads exactly the file.
import assert from 'node:assert/strict';
import { copyFileSync, existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { connectClient } from './endpoint.mjs';
import { Driver, isolatedEnv } from './webdriver.mjs';

const binary = process.env.ORADEL_BIN;
const root = process.env.ORADEL_ROOT ?? path.join(import.meta.dirname, '../..');
// READMEs with wrapped paragraphs, lists and HTML; the first one present is taken.
const CANDIDATES = ['marked/README.md', 'react/README.md', 'fast-check/README.md', 'vitest/README.md'].map((p) =>
  path.join(root, 'page/node_modules', p),
);
const readme = CANDIDATES.find((p) => existsSync(p));

describe('a real file edited in the real window', { skip: !binary || !existsSync(binary) || !readme ? 'no program or README' : false }, () => {
  let home;
  let driver;
  let file;
  let original;

  before(async () => {
    home = isolatedEnv();
    file = path.join(home.root, 'README.md');
    copyFileSync(readme, file);
    original = readFileSync(file, 'utf8');
    driver = await Driver.start(home.env);
    await driver.newSession(binary, ['--automation', file]);
    await driver.waitFor(() => driver.execute("return document.querySelectorAll('.editor [data-block-id]').length > 3"), 'the document');
    await driver.waitFor(() => existsSync(path.join(home.root, '.claude', 'ide')), 'the endpoint');
  });

  after(async () => {
    await driver?.stop();
    home?.cleanup();
  });

  it('a word replaced changes one line, and the agent reads the file', async () => {
    // A word of plain text in a paragraph on screen: its middle, for the double click.
    const at = await driver.execute(`
      for (const el of document.querySelectorAll('.editor p.block')) {
        const r = el.getBoundingClientRect();
        if (r.top < 80 || r.bottom > innerHeight - 80) continue;
        const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
        for (let node = walker.nextNode(); node; node = walker.nextNode()) {
          if (node.parentElement.closest('a, code, strong, em')) continue;
          const m = /\\b[A-Za-z]{5,}\\b/.exec(node.data);
          if (!m) continue;
          const range = document.createRange();
          range.setStart(node, m.index);
          range.setEnd(node, m.index + m[0].length);
          const box = range.getBoundingClientRect();
          return { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2), word: m[0] };
        }
      }
      return null;`);
    assert.ok(at, 'a plain word on screen');
    const click = [
      { type: 'pointerDown', button: 0 },
      { type: 'pointerUp', button: 0 },
    ];
    await driver.request('POST', `/session/${driver.session}/actions`, {
      actions: [
        {
          type: 'pointer',
          id: 'mouse',
          parameters: { pointerType: 'mouse' },
          actions: [{ type: 'pointerMove', x: at.x, y: at.y, origin: 'viewport' }, ...click, ...click],
        },
      ],
    });
    await driver.waitFor(() => driver.execute('return getSelection().toString()').then((s) => s.trim() === at.word), 'the word selected');
    await driver.request('POST', `/session/${driver.session}/actions`, {
      actions: [{ type: 'key', id: 'kb', actions: [...'Zebra'].flatMap((value) => [{ type: 'keyDown', value }, { type: 'keyUp', value }]) }],
    });
    await driver.request('DELETE', `/session/${driver.session}/actions`);
    await driver.waitFor(() => readFileSync(file, 'utf8').includes('Zebra'), 'the edit written');

    const before = original.split('\n');
    const now = readFileSync(file, 'utf8').split('\n');
    assert.equal(now.length, before.length);
    const changed = now.map((line, i) => (line === before[i] ? -1 : i)).filter((i) => i >= 0);
    assert.equal(changed.length, 1, `changed lines: ${changed.join(', ')}`);
    const line = before[changed[0]];
    const replaced = [...line.matchAll(new RegExp(`\\b${at.word}\\b`, 'g'))].map((m) => line.slice(0, m.index) + 'Zebra' + line.slice(m.index + at.word.length));
    assert.ok(replaced.includes(now[changed[0]]), `${JSON.stringify(line)} → ${JSON.stringify(now[changed[0]])}`);

    const client = await connectClient(home, driver);
    try {
      await driver.waitFor(
        async () => (await client.callText('getCurrentDocument')).replace(/^File: [^\n]*\n\n/, '') === readFileSync(file, 'utf8'),
        "the agent's document to be the file",
      );
    } finally {
      client.close();
    }
  });
});
