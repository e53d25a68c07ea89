// Images in the real window: a screenshot pasted from the GTK clipboard and a
// file dropped on the editor are stored beside the document and written into it.
import assert from 'node:assert/strict';
import { existsSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { dropOnSecondRow, missingTool, ownClipboardImage, pasteIntoFirstBlock } from './imageInput.mjs';
import { Driver, isolatedEnv } from './webdriver.mjs';

const bin = process.env.ORADEL_BIN;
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

describe('images in the real window', { skip: missingTool !== undefined ? `no program at ${missingTool}` : false }, () => {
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
    owner = await ownClipboardImage(home);
    await pasteIntoFirstBlock(driver, home);
    await driver.waitFor(() => stored().length === 1, 'one stored image');
    const [name] = stored();
    assert.match(name, /^notes-\d{8}-\d{6}\.png$/);
    assert.deepEqual(pngSize(readFileSync(path.join(attachments, name))), [3, 2]);
    assert.equal(await saved(), `hello![](attachments/${name})\n\nlast`);
  });

  it('a file dropped on the editor is stored and inserted after the row under the pointer', async () => {
    const before = stored();
    await dropOnSecondRow(driver);
    await driver.waitFor(() => stored().length === before.length + 1, 'a second stored image');
    const [name] = stored().filter((n) => !before.includes(n));
    const text = await driver.waitFor(async () => {
      const t = await saved();
      return t.includes(name) && t;
    }, 'the dropped image in the file');
    assert.equal(text, `hello![](attachments/${before[0]})\n\nlast\n\n![](attachments/${name})`);
  });
});
