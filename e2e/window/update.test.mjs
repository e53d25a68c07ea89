// The whole update flow in the real window of the test build, against a
// loopback update server: the scheduled check announces a newer version, the
// dialog installs it with progress on the button, and the program restarts
// into the new file.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chmodSync, copyFileSync, existsSync, mkdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { Driver, isolatedEnv } from './webdriver.mjs';

const testBuild = process.env.ORADEL_BUILD && path.join(process.env.ORADEL_BUILD, 'oradel_testbuild');
const text = (driver, css) => driver.execute('return document.querySelector(arguments[0])?.textContent ?? null', [css]);

function minisignKey(dir) {
  const pub = path.join(dir, 'key.pub');
  const sec = path.join(dir, 'key.sec');
  execFileSync('minisign', ['-G', '-W', '-p', pub, '-s', sec], { stdio: 'ignore' });
  return {
    pubkey: readFileSync(pub).toString('base64'),
    sign(file) {
      execFileSync('minisign', ['-S', '-s', sec, '-m', file, '-x', `${file}.minisig`, '-t', 'timestamp:1765000000\tfile:oradel'], { stdio: 'ignore' });
      return readFileSync(`${file}.minisig`).toString('base64');
    },
  };
}

describe('updating the real program', { skip: !testBuild || !existsSync(testBuild) ? 'no test build' : false }, () => {
  let home;
  let driver;
  let server;
  let program;
  let release;
  let marker;
  let doc;
  let openGate;
  const gate = new Promise((resolve) => (openGate = resolve));

  before(async () => {
    home = isolatedEnv();
    const app = path.join(home.root, 'app');
    mkdirSync(app);
    program = path.join(app, 'oradel');
    copyFileSync(testBuild, program);
    chmodSync(program, 0o755);
    marker = path.join(home.root, 'restarted.txt');
    doc = path.join(home.root, 'doc.md');
    writeFileSync(doc, '# doc\n');

    // The new release records how it was started; padded to 256 KiB so the
    // download reports progress on its way.
    const script = `#!/bin/sh\nprintf '%s\\n' "$@" > '${marker}'\n`;
    release = Buffer.from(script + `#${'x'.repeat(256 * 1024 - script.length - 2)}\n`);
    const releaseFile = path.join(home.root, 'release');
    writeFileSync(releaseFile, release);
    const key = minisignKey(home.root);
    const signature = key.sign(releaseFile);

    server = createServer((req, res) => {
      const base = `http://127.0.0.1:${server.address().port}`;
      if (req.url === '/oradel/latest.json') {
        res.writeHead(200, { 'content-type': 'application/json' });
        res.end(JSON.stringify({ version: '0.1.13', notes: 'Faster start\nFewer crashes', platforms: { 'linux-x86_64': { url: `${base}/oradel-0.1.13`, signature } } }));
      } else if (req.url === '/oradel-0.1.13') {
        // Half now, the rest once the test has seen the progress.
        res.writeHead(200, { 'content-type': 'application/octet-stream', 'content-length': release.length });
        res.write(release.subarray(0, release.length / 2));
        gate.then(() => res.end(release.subarray(release.length / 2)));
      } else {
        res.writeHead(404);
        res.end();
      }
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    home.env.ORADEL_UPDATER_ENDPOINT = `http://127.0.0.1:${server.address().port}/oradel/latest.json`;
    home.env.ORADEL_UPDATER_PUBKEY = key.pubkey;
    driver = await Driver.start(home.env);
    await driver.newSession(program, ['--automation', doc]);
  });

  after(async () => {
    openGate();
    await driver?.stop();
    server?.close();
    home?.cleanup();
  });

  it('announces, downloads with progress, installs and restarts into the new file', async () => {
    await driver.waitFor(() => text(driver, '.update-toast--update'), 'the announcement');
    assert.equal(await text(driver, '.update-toast__main'), 'Update 0.1.13 available - click to install');
    assert.equal(await driver.execute("return document.querySelector('.btn--update .btn-badge') !== null"), true);

    await driver.click('.update-toast__main');
    assert.equal(await text(driver, '.update-dialog__title'), 'Update available: 0.1.13 (now 0.1.12)');
    assert.equal(await text(driver, '.update-dialog__notes'), 'Faster start\nFewer crashes');

    await driver.click('.update-dialog .btn--primary');
    const label = () => text(driver, '.btn--update');
    // The updater reports in steps of 64 KiB; with half the file sent, the
    // button shows a share between 0 and 50 %, and stays there.
    const between = async () => {
      const m = /^Downloading (\d+)%$/.exec(await label());
      return m && Number(m[1]) > 0 && Number(m[1]) <= 50 ? m[0] : null;
    };
    const partial = await driver.waitFor(between, 'part of the download on the button');
    await new Promise((r) => setTimeout(r, 300));
    assert.equal(await label(), partial);
    assert.equal(await driver.execute("return document.querySelector('.btn--update').disabled"), true);
    openGate();

    await driver.waitFor(() => existsSync(marker), 'the restarted program', 20000);
    assert.deepEqual(readFileSync(marker, 'utf8').split('\n').filter(Boolean), ['--automation', doc]);
    assert.deepEqual(readFileSync(program), release);
    assert.equal(statSync(program).mode & 0o777, 0o755);
  });
});
