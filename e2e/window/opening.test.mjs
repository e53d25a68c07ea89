// What links and images open in the real window, and the page's content
// security policy: the system opener is a stub that records its arguments.
import assert from 'node:assert/strict';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { Driver, isolatedEnv } from './webdriver.mjs';
import { CTRL, elementRef } from './elements.mjs';

const bin = process.env.ORADEL_BIN;
// A 3 x 2 PNG.
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAMAAAACCAIAAAASFvFNAAAAF0lEQVR4nGP4z8DAAMFcInIaRjZuAVEAM1kEwOQkmMsAAAAASUVORK5CYII=',
  'base64',
);
const REFUSED = /can't be opened|открыть нельзя/;

describe('opening links and images in the real window', { skip: !bin || !existsSync(bin) ? 'no program' : false }, () => {
  let home;
  let driver;
  let server;
  let remote;
  let record;

  before(async () => {
    home = isolatedEnv();
    record = path.join(home.root, 'xdg-open.args');
    writeFileSync(path.join(home.root, 'xdg-open'), `#!/bin/sh\nprintf '%s\\0' "$@" >> "${record}"\n`, { mode: 0o755 });
    home.env.PATH = `${home.root}:${home.env.PATH}`;
    server = createServer((req, res) => {
      res.writeHead(200, { 'content-type': 'image/png' });
      res.end(PNG);
    });
    await new Promise((r) => server.listen(0, '127.0.0.1', r));
    remote = `http://127.0.0.1:${server.address().port}/remote.png`;
    writeFileSync(path.join(home.root, 'pic.png'), PNG);
    writeFileSync(path.join(home.root, 'other.md'), '# other\n');
    writeFileSync(path.join(home.root, 'run-me.sh'), 'touch pwned\n');
    const file = path.join(home.root, 'notes.md');
    writeFileSync(
      file,
      '[web](https://example.org/a?b=1) [script](run-me.sh) [dash](-rf) [shell](/bin/sh) [doc](other.md)\n\n' +
        '| head |\n|---|\n| [cell](https://example.org/cell) |\n\n' +
        // Drawn large enough that the pointer at an image's centre is on it, not on a handle of the selection.
        ['local" src="pic.png', `remote" src="${remote}`, `inline" src="data:image/png;base64,${PNG.toString('base64')}`]
          .map((a) => `<img alt="${a}" width="60">`)
          .join(' ') + '\n',
    );
    driver = await Driver.start(home.env);
    await driver.newSession(bin, ['--automation', file]);
    await driver.waitFor(() => driver.execute("return document.querySelectorAll('.editor img').length === 3"), 'the images');
  });

  after(async () => {
    await driver?.stop();
    server?.close();
    home?.cleanup();
  });

  const recorded = () => (existsSync(record) ? readFileSync(record, 'utf8').split('\0').filter(Boolean) : []);
  const toast = () => driver.execute("return document.querySelector('.editor__toast')?.textContent ?? null");

  // The pointer's actions on the element's centre; with Ctrl held from before the move to after them.
  async function pointer(css, actions, withCtrl = false) {
    const origin = await elementRef(driver, css);
    const moves = [{ type: 'pointerMove', origin, x: 0, y: 0 }, ...actions];
    const pause = { type: 'pause' };
    const sources = withCtrl
      ? [
          { type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: [pause, ...moves, pause] },
          { type: 'key', id: 'kb', actions: [{ type: 'keyDown', value: CTRL }, ...moves.map(() => pause), { type: 'keyUp', value: CTRL }] },
        ]
      : [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: moves }];
    await driver.request('POST', `/session/${driver.session}/actions`, { actions: sources });
    await driver.request('DELETE', `/session/${driver.session}/actions`);
  }
  const ctrlClick = (css) => pointer(css, [{ type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }], true);
  const rightClick = (css) => pointer(css, [{ type: 'pointerDown', button: 2 }, { type: 'pointerUp', button: 2 }]);

  async function expectRefused(open) {
    await driver.waitFor(async () => (await toast()) === null, 'no toast before', 10000);
    await open();
    assert.match(await driver.waitFor(toast, 'the refusal toast'), REFUSED);
  }

  async function openImage(alt) {
    await rightClick(`.editor img[alt="${alt}"]`);
    await driver.waitFor(() => driver.execute("return !!document.querySelector('.ctx-menu')"), 'the image menu');
    // Its fourth item is "Open in browser".
    await driver.execute("document.querySelectorAll('.ctx-menu .ctx-menu__item')[3].click()");
  }

  it('shows images from a file and from http under the policy', async () => {
    const sizes = await driver.waitFor(async () => {
      const s = await driver.execute(
        "return [...document.querySelectorAll('.editor img')].slice(0, 2).map((i) => i.complete && i.naturalWidth)",
      );
      return s.every((w) => w > 0) && s;
    }, 'both images loaded');
    assert.deepEqual(sizes, [3, 3]);
  });

  it('refuses scripts, options, executables and other schemes, and opens web, mail-free and file links', async () => {
    for (const href of ['run-me.sh', '-rf', '/bin/sh']) await expectRefused(() => ctrlClick(`.editor a[href="${href}"]`));
    await expectRefused(() => openImage('inline'));
    assert.deepEqual(recorded(), []);

    await ctrlClick('.editor a[href="https://example.org/a?b=1"]');
    await driver.waitFor(() => recorded().length === 1, 'the web link');
    await ctrlClick('.block--table a[href="https://example.org/cell"]');
    await driver.waitFor(() => recorded().length === 2, 'the link in the table cell');
    await ctrlClick('.editor a[href="other.md"]');
    await driver.waitFor(() => recorded().length === 3, 'the document link');
    await openImage('remote');
    await driver.waitFor(() => recorded().length === 4, 'the remote image');
    await openImage('local');
    await driver.waitFor(() => recorded().length === 5, 'the local image');
    const fileUrl = (name) => 'file://' + path.join(home.root, name).split('/').map(encodeURIComponent).join('/');
    assert.deepEqual(recorded(), [
      'https://example.org/a?b=1',
      'https://example.org/cell',
      fileUrl('other.md'),
      remote,
      fileUrl('pic.png'),
    ]);
    assert.equal(existsSync(path.join(home.root, 'pwned')), false);
  });

  it('runs no inline script, no eval and no string timer', async () => {
    const outcome = await driver.executeAsync(`
      const done = arguments[arguments.length - 1];
      const violations = [];
      document.addEventListener('securitypolicyviolation', (e) => violations.push(e.violatedDirective));
      const s = document.createElement('script');
      s.textContent = 'window.__inline = 1';
      document.head.appendChild(s);
      const holder = document.createElement('div');
      holder.innerHTML = '<img src="x:" onerror="window.__handler = 1">';
      document.body.appendChild(holder);
      let evaluated;
      try { evaluated = eval('1 + 1'); } catch (e) { evaluated = e.name; }
      setTimeout('window.__timer = 1', 0);
      setTimeout(() => {
        holder.remove();
        done({ inline: window.__inline ?? null, handler: window.__handler ?? null, timer: window.__timer ?? null, evaluated,
          violations: violations.length > 0 });
      }, 500);`);
    assert.deepEqual(outcome, { inline: null, handler: null, timer: null, evaluated: 'EvalError', violations: true });
  });
});
