// The page's content security policy in the real window (WebKitGTK): a script
// that got in can send nothing to another address, while every feature the
// page has still works: images through the asset address, from the web and
// inline, its fonts and styles, the terminal, the editor, copying an image.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { elsewhere, PNG_BASE64, tryToSendOut } from '../page/outbound.mjs';
import { Driver, isolatedEnv } from './webdriver.mjs';

const bin = process.env.ORADEL_BIN;
const PNG = Buffer.from(PNG_BASE64, 'base64');

describe('the page policy in the real window', { skip: !bin || !existsSync(bin) ? 'no program' : false }, () => {
  let home;
  let driver;
  let other;
  let heard;
  let origin;

  before(async () => {
    other = await elsewhere();
    ({ origin, heard } = other);

    home = isolatedEnv();
    const docs = path.join(home.root, 'docs');
    mkdirSync(path.join(docs, 'attachments'), { recursive: true });
    writeFileSync(path.join(docs, 'attachments', 'pic.png'), PNG);
    const file = path.join(docs, 'notes.md');
    writeFileSync(
      file,
      ['local ![](attachments/pic.png)', `web ![](${origin}/pic.png)`, `inline ![](data:image/png;base64,${PNG_BASE64})`, 'last'].join('\n\n'),
    );
    driver = await Driver.start({ ...home.env, SHELL: '/bin/bash' });
    await driver.newSession(bin, ['--automation', file]);
    await driver.request('POST', `/session/${driver.session}/window/rect`, { width: 1200, height: 800 });
    await driver.waitFor(async () => (await driver.execute("return document.querySelectorAll('.editor .block').length")) === 4, 'the document');
    await driver.execute(`window.__violations = [];
      document.addEventListener('securitypolicyviolation', (e) => window.__violations.push(e.violatedDirective + ' ' + e.blockedURI));`);
  });

  after(async () => {
    await driver?.stop();
    home?.cleanup();
    other?.close();
  });

  const violations = () => driver.execute('return window.__violations');
  // Reports of anything but the attempts on the other address, which may still come in late.
  const otherReports = async () => (await violations()).filter((v) => !v.includes(origin.replace('http://', '')));

  it('sends nothing to another address: fetch, beacon, request, socket, event source, frame and form', async () => {
    const outcome = await driver.executeAsync(`(${tryToSendOut})(arguments[0]).then(arguments[1])`, [origin]);
    assert.deepEqual(outcome, { fetch: 'refused', xhr: 'refused', socket: 'refused', events: 'refused' });
    await new Promise((r) => setTimeout(r, 500));
    assert.deepEqual(heard, [], 'the other address heard nothing');
    const refused = await violations();
    for (const what of ['connect-src', 'frame-src']) assert.ok(refused.some((v) => v.startsWith(what)), `${what} in ${refused.join(', ')}`);
  });

  it('shows the local, web and inline images and the page fonts and styles', async () => {
    const shown = await driver.executeAsync(`const done = arguments[0];
      (async () => {
        const sizes = [...document.querySelectorAll('.editor .block img')].map((img) => ({
          scheme: img.src.slice(0, img.src.indexOf(':')), size: img.naturalWidth + 'x' + img.naturalHeight }));
        const fonts = await document.fonts.load('12px "JetBrains Mono"');
        done({ sizes, fonts: fonts.length > 0, styled: getComputedStyle(document.querySelector('.titlebar')).display !== 'block' });
      })();`);
    assert.deepEqual(shown, {
      sizes: [
        { scheme: 'asset', size: '3x2' },
        { scheme: 'http', size: '3x2' },
        { scheme: 'data', size: '3x2' },
      ],
      fonts: true,
      styled: true,
    });
    assert.deepEqual(await otherReports(), []);
  });

  it('runs the terminal, takes typing in the editor and copies an image, with no policy report', async () => {
    await driver.click('.titlebar__menu-wrap > button[title="Terminal (Ctrl+`)"]');
    await driver.execute(`[...document.querySelectorAll('.titlebar__menu-item')].find((e) => e.textContent.trim() === 'bash').setAttribute('data-test-click', '1')`);
    await driver.click('[data-test-click="1"]');
    await driver.waitFor(() => driver.execute("return document.querySelector('.terminal')?.dataset.session === 'running'"), 'the session');
    const area = Object.values(
      await driver.request('POST', `/session/${driver.session}/element`, { using: 'css selector', value: '.terminal .xterm-helper-textarea' }),
    )[0];
    await driver.waitFor(async () => {
      await driver.request('POST', `/session/${driver.session}/element/${area}/value`, { text: 'echo hi-$((6*7))\uE007' });
      return driver
        .waitFor(() => driver.execute("return (document.querySelector('.terminal .xterm-rows')?.innerText ?? '').includes('hi-42')"), 'hi-42', 2000)
        .catch(() => false);
    }, 'the shell answering');
    // The terminal's measurements, written into its style elements, took effect.
    const cell = await driver.execute(`const row = document.querySelector('.terminal .xterm-rows > div');
      return { height: row.getBoundingClientRect().height, font: getComputedStyle(row).fontFamily };`);
    assert.ok(cell.height > 5, JSON.stringify(cell));

    await driver.execute(`const el = [...document.querySelectorAll('.editor .block')].at(-1);
      el.focus(); getSelection().selectAllChildren(el); getSelection().collapseToEnd();`);
    const block = await driver.request('POST', `/session/${driver.session}/elements`, { using: 'css selector', value: '.editor .block' });
    const id = Object.values(block.at(-1))[0];
    await driver.request('POST', `/session/${driver.session}/element/${id}/value`, { text: ' typed' });
    await driver.waitFor(() => driver.execute("return [...document.querySelectorAll('.editor .block')].at(-1).textContent === 'last typed'"), 'the typing');

    await driver.execute(`const img = document.querySelector('.editor .block img');
      const b = img.getBoundingClientRect();
      img.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, button: 2, clientX: b.left + 1, clientY: b.top + 1 }));`);
    await driver.waitFor(() => driver.execute("return !!document.querySelector('.ctx-menu')"), 'the image menu');
    await driver.execute(`[...document.querySelectorAll('.ctx-menu__item')].find((e) => e.textContent.trim() === 'Copy image').setAttribute('data-test-copy', '1')`);
    await driver.click('[data-test-copy="1"]');
    await driver.waitFor(() => driver.execute("return document.querySelector('.editor__toast')?.textContent === 'Image copied'"), 'the image copied');
    assert.deepEqual(await otherReports(), []);
  });
});
