// A document whose "attachments" is a link out of its folder (a cloned
// repository can hold one) or not a folder, in the real window: a pasted or
// dropped image is stored nowhere, the document keeps its text and a notice
// says why.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, readdirSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { dropOnSecondRow, missingTool, ownClipboardImage, pasteIntoFirstBlock } from './imageInput.mjs';
import { Driver, isolatedEnv } from './webdriver.mjs';

const bin = process.env.ORADEL_BIN;
// In either language the page may start in.
const NOTICE = {
  link: ['Image not saved: "attachments" beside the document is a link to another place',
    'Картинка не сохранена: «attachments» рядом с документом - ссылка на другое место'],
  notFolder: ['Image not saved: "attachments" beside the document is not a folder',
    'Картинка не сохранена: «attachments» рядом с документом - не папка'],
};

describe('an attachments link in the real window', { skip: missingTool !== undefined ? `no program at ${missingTool}` : false }, () => {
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
    owner = await ownClipboardImage(home);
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
    await pasteIntoFirstBlock(driver, home);
    assert.equal(await driver.waitFor(async () => NOTICE.link.includes(await toast()) && 'shown', 'the notice'), 'shown');
    assert.deepEqual(readdirSync(elsewhere), []);
    assert.deepEqual(stored(), ['attachments', 'notes.md']);
    assert.deepEqual(await driver.execute("return [...document.querySelectorAll('.editor .block')].map((b) => b.textContent)"), ['hello', 'last']);
    assert.equal(readFileSync(file, 'utf8'), 'hello\n\nlast');
  });

  it('a dropped file is not stored when "attachments" is a file', async () => {
    rmSync(path.join(repo, 'attachments'));
    writeFileSync(path.join(repo, 'attachments'), 'not a folder');
    await dropOnSecondRow(driver);
    assert.equal(await driver.waitFor(async () => NOTICE.notFolder.includes(await toast()) && 'shown', 'the notice'), 'shown');
    assert.equal(readFileSync(path.join(repo, 'attachments'), 'utf8'), 'not a folder');
    assert.deepEqual(stored(), ['attachments', 'notes.md']);
    assert.equal(readFileSync(file, 'utf8'), 'hello\n\nlast');
  });
});
