// Images in the real window: a screenshot pasted from the GTK clipboard and a
// file dropped on the editor are stored beside the document and written into it.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { Driver, isolatedEnv } from './webdriver.mjs';

const bin = process.env.ORADEL_BIN;
const tool = (name) => (process.env.ORADEL_BUILD ? path.join(process.env.ORADEL_BUILD, name) : '');
// A screenshot tool's clipboard, and Ctrl+V through the X server: keys sent through
// WebDriver are made inside the web view and never reach the window's key handlers.
const clipboardTool = tool('oradel_clipboard_image');
const pressKeys = tool('oradel_press_keys');
const missing = [bin, clipboardTool, pressKeys].find((p) => !p || !existsSync(p));
// A 3 x 2 PNG: the stored file must keep the clipboard image's size.
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAMAAAACCAIAAAASFvFNAAAAF0lEQVR4nGP4z8DAAMFcInIaRjZuAVEAM1kEwOQkmMsAAAAASUVORK5CYII=',
  'base64',
);
const CONTROL = '\uE009';
const chord = (mod, key) => [{ type: 'keyDown', value: mod }, { type: 'keyDown', value: key }, { type: 'keyUp', value: key }, { type: 'keyUp', value: mod }];

async function keys(driver, actions) {
  await driver.request('POST', `/session/${driver.session}/actions`, { actions: [{ type: 'key', id: 'kb', actions }] });
  await driver.request('DELETE', `/session/${driver.session}/actions`);
}

function pngSize(bytes) {
  assert.equal(bytes.subarray(1, 4).toString(), 'PNG');
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

describe('images in the real window', { skip: missing !== undefined ? `no program at ${missing}` : false }, () => {
  let home;
  let driver;
  let file;
  let attachments;
  let owner;

  before(async () => {
    home = isolatedEnv();
    file = path.join(home.root, 'notes.md');
    attachments = path.join(home.root, 'attachments');
    writeFileSync(file, 'hello\n\nlast');
    driver = await Driver.start(home.env);
    await driver.newSession(bin, ['--automation', file]);
    await driver.waitFor(async () => (await driver.execute("return document.querySelectorAll('.editor .block').length")) === 2, 'two blocks');
  });

  after(async () => {
    owner?.kill('SIGTERM');
    await driver?.stop();
    home?.cleanup();
  });

  const stored = () => (existsSync(attachments) ? readdirSync(attachments).sort() : []);
  const saved = async () => {
    await keys(driver, chord(CONTROL, 's'));
    return driver.waitFor(() => {
      const text = readFileSync(file, 'utf8');
      return text.includes('attachments/') && text;
    }, 'the saved file');
  };

  it('a screenshot on the GTK clipboard is pasted as a PNG beside the document', async () => {
    const shot = path.join(home.root, 'shot.png');
    writeFileSync(shot, PNG);
    owner = spawn(clipboardTool, [shot], { env: home.env, stdio: ['ignore', 'pipe', 'pipe'] });
    await new Promise((resolve, reject) => {
      owner.stdout.on('data', (d) => String(d).includes('ready') && resolve());
      owner.once('exit', (code) => reject(new Error(`clipboard tool ended with ${code}`)));
    });
    // The caret at the end of the first block; the keys themselves come through the X server.
    await driver.execute(`const el = document.querySelector('.editor .block');
      el.focus();
      getSelection().selectAllChildren(el);
      getSelection().collapseToEnd();`);
    const pressed = spawnSync(pressKeys, [String(driver.programPid()), 'Control+v'], { env: home.env, encoding: 'utf8' });
    assert.equal(pressed.status, 0, pressed.stderr);
    await driver.waitFor(() => stored().length === 1, 'one stored image');
    const [name] = stored();
    assert.match(name, /^notes-\d{8}-\d{6}\.png$/);
    assert.deepEqual(pngSize(readFileSync(path.join(attachments, name))), [3, 2]);
    assert.equal(await saved(), `hello![](attachments/${name})\n\nlast`);
  });

  it('a file dropped on the editor is stored and inserted after the row under the pointer', async () => {
    const before = stored();
    await driver.execute(
      `const bytes = Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0));
       const row = document.querySelectorAll('.editor__inner > .block-row')[1];
       const r = row.getBoundingClientRect();
       const dt = new DataTransfer();
       dt.items.add(new File([bytes], 'dropped.png', { type: 'image/png' }));
       const init = { dataTransfer: dt, clientX: r.left + 40, clientY: r.bottom - 2, bubbles: true, cancelable: true };
       const el = document.elementFromPoint(init.clientX, init.clientY);
       el.dispatchEvent(new DragEvent('dragover', init));
       el.dispatchEvent(new DragEvent('drop', init));`,
      [PNG.toString('base64')],
    );
    await driver.waitFor(() => stored().length === before.length + 1, 'a second stored image');
    const [name] = stored().filter((n) => !before.includes(n));
    const text = await driver.waitFor(async () => {
      const t = await saved();
      return t.includes(name) && t;
    }, 'the dropped image in the file');
    assert.equal(text, `hello![](attachments/${before[0]})\n\nlast\n\n![](attachments/${name})`);
  });
});
