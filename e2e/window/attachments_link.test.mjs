// A document whose "attachments" is a link out of its folder (a cloned
// repository can hold one) or not a folder, in the real window: a pasted or
// dropped image is stored nowhere, the document keeps its text and a notice
// says why.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, readdirSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { Driver, isolatedEnv } from './webdriver.mjs';

const bin = process.env.ORADEL_BIN;
const tool = (name) => (process.env.ORADEL_BUILD ? path.join(process.env.ORADEL_BUILD, name) : '');
const clipboardTool = tool('oradel_clipboard_image');
const pressKeys = tool('oradel_press_keys');
const missing = [bin, clipboardTool, pressKeys].find((p) => !p || !existsSync(p));
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAMAAAACCAIAAAASFvFNAAAAF0lEQVR4nGP4z8DAAMFcInIaRjZuAVEAM1kEwOQkmMsAAAAASUVORK5CYII=',
  'base64',
);
// In either language the page may start in.
const NOTICE = {
  link: ['Image not saved: "attachments" beside the document is a link to another place',
    'Картинка не сохранена: «attachments» рядом с документом - ссылка на другое место'],
  notFolder: ['Image not saved: "attachments" beside the document is not a folder',
    'Картинка не сохранена: «attachments» рядом с документом - не папка'],
};

describe('an attachments link in the real window', { skip: missing !== undefined ? `no program at ${missing}` : false }, () => {
  let home;
  let driver;
  let repo;
  let elsewhere;
  let file;
  let owner;

  before(async () => {
    home = isolatedEnv();
    repo = path.join(home.root, 'repo');
    elsewhere = path.join(home.root, 'elsewhere');
    mkdirSync(repo);
    mkdirSync(elsewhere);
    symlinkSync('../elsewhere', path.join(repo, 'attachments'));
    file = path.join(repo, 'notes.md');
    writeFileSync(file, 'hello\n\nlast');
    const shot = path.join(home.root, 'shot.png');
    writeFileSync(shot, PNG);
    owner = spawn(clipboardTool, [shot], { env: home.env, stdio: ['ignore', 'pipe', 'pipe'] });
    await new Promise((resolve, reject) => {
      owner.stdout.on('data', (d) => String(d).includes('ready') && resolve());
      owner.once('exit', (code) => reject(new Error(`clipboard tool ended with ${code}`)));
    });
    driver = await Driver.start(home.env);
    await driver.newSession(bin, ['--automation', file]);
    await driver.waitFor(async () => (await driver.execute("return document.querySelectorAll('.editor .block').length")) === 2, 'two blocks');
  });

  after(async () => {
    owner?.kill('SIGTERM');
    await driver?.stop();
    home?.cleanup();
  });

  const toast = () => driver.execute("return document.querySelector('.editor__toast')?.textContent ?? null");
  const stored = () => [...readdirSync(elsewhere), ...readdirSync(repo)].sort();

  it('Ctrl+V of a screenshot writes nothing through the link and says why', async () => {
    await driver.execute(`const el = document.querySelector('.editor .block');
      el.focus();
      getSelection().selectAllChildren(el);
      getSelection().collapseToEnd();`);
    const pressed = spawnSync(pressKeys, [String(driver.programPid()), 'Control+v'], { env: home.env, encoding: 'utf8' });
    assert.equal(pressed.status, 0, pressed.stderr);
    assert.equal(await driver.waitFor(async () => NOTICE.link.includes(await toast()) && 'shown', 'the notice'), 'shown');
    assert.deepEqual(readdirSync(elsewhere), []);
    assert.deepEqual(stored(), ['attachments', 'notes.md']);
    assert.deepEqual(await driver.execute("return [...document.querySelectorAll('.editor .block')].map((b) => b.textContent)"), ['hello', 'last']);
    assert.equal(readFileSync(file, 'utf8'), 'hello\n\nlast');
  });

  it('a dropped file is not stored when "attachments" is a file', async () => {
    rmSync(path.join(repo, 'attachments'));
    writeFileSync(path.join(repo, 'attachments'), 'not a folder');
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
    assert.equal(await driver.waitFor(async () => NOTICE.notFolder.includes(await toast()) && 'shown', 'the notice'), 'shown');
    assert.equal(readFileSync(path.join(repo, 'attachments'), 'utf8'), 'not a folder');
    assert.deepEqual(stored(), ['attachments', 'notes.md']);
    assert.equal(readFileSync(file, 'utf8'), 'hello\n\nlast');
  });
});
