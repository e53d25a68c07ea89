// The real program in a real window under Xvfb, driven through WebKitGTK's WebDriver.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { Driver, hasEnded, isolatedEnv } from './webdriver.mjs';

const bin = process.env.ORADEL_BIN;

function run(file, args, options) {
  return new Promise((resolve) => {
    const child = spawn(file, args, { ...options, stdio: ['ignore', 'pipe', 'pipe'] });
    let output = '';
    child.stdout.on('data', (d) => (output += d));
    child.stderr.on('data', (d) => (output += d));
    const timer = setTimeout(() => child.kill('SIGKILL'), 30000);
    child.on('exit', (code, signal) => {
      clearTimeout(timer);
      resolve({ code, signal, output });
    });
  });
}

describe('the real window', { skip: !bin || !existsSync(bin) ? `no program at ${bin}` : false }, () => {
  let home;
  let driver;
  let initialFile;
  let lockPath;

  before(async () => {
    home = isolatedEnv();
    // window.open hands web addresses to xdg-open; this one only records its arguments.
    mkdirSync(path.join(home.root, 'bin'));
    writeFileSync(
      path.join(home.root, 'bin', 'xdg-open'),
      `#!/bin/sh\nprintf '%s\\0' "$@" >> "${path.join(home.root, 'xdg-open.args')}"\n`,
      { mode: 0o755 },
    );
    home.env.PATH = `${path.join(home.root, 'bin')}:${home.env.PATH}`;
    initialFile = path.join(home.root, 'first.md');
    writeFileSync(initialFile, '# first\n');
    driver = await Driver.start(home.env);
    await driver.newSession(bin, ['--automation', initialFile]);
  });

  after(async () => {
    await driver?.stop();
    home?.cleanup();
  });

  it('prints the endpoint line and loads the embedded page', async () => {
    const line = await driver.waitFor(
      () => driver.stderr.match(/Claude IDE server listening on ws:\/\/127\.0\.0\.1:(\d+) \(lock: (.*)\)/),
      'the endpoint line',
    );
    lockPath = line[2];
    assert.ok(existsSync(lockPath), `lock file ${lockPath}`);
    await driver.waitFor(async () => (await driver.title()) === 'Oradel', 'the page title');
    const href = await driver.execute('return location.href');
    assert.match(href, /^oradel:\/\/localhost\//);
    assert.equal(await driver.execute('return typeof window.__ORADEL__.invoke'), 'function');
  });

  it('round-trips commands through the bridge', async () => {
    const call = (cmd, args) =>
      driver.executeAsync(
        `const done = arguments[arguments.length - 1];
         window.__ORADEL__.invoke(arguments[0], arguments[1]).then(
           (value) => done({ value }), (error) => done({ error }));`,
        [cmd, args ?? {}],
      );
    // The page asked for the initial file once at start and opened it; it is delivered only once.
    await driver.waitFor(
      async () => (await driver.execute("return document.querySelector('.statusbar__path')?.textContent")) === initialFile,
      'the initial file on the page',
    );
    assert.deepEqual(await call('take_initial_file'), { value: null });
    assert.deepEqual(await call('nosuch'), { error: 'Command nosuch not found' });
    assert.deepEqual(await call('plugin:fs|rename', { from: '/a', to: '/b' }), {
      error: 'Command plugin:fs|rename not allowed by ACL',
    });
  });

  it('carries binary payloads as bytes and shows local files through asset addresses', async () => {
    const target = path.join(home.root, 'pic.png');
    // A 3 x 2 PNG: NUL and 0xFF bytes among others.
    const png = [...Buffer.from(
      'iVBORw0KGgoAAAANSUhEUgAAAAMAAAACCAIAAAASFvFNAAAAF0lEQVR4nGP4z8DAAMFcInIaRjZuAVEAM1kEwOQkmMsAAAAASUVORK5CYII=',
      'base64',
    )];
    const written = await driver.executeAsync(
      `const done = arguments[arguments.length - 1];
       const bytes = new Uint8Array(arguments[1]);
       window.__ORADEL__.invoke('plugin:fs|write_file', { path: arguments[0], options: {} }, bytes)
         .then(() => done('ok'), (e) => done(String(e)));`,
      [target, png],
    );
    assert.equal(written, 'ok');
    assert.deepEqual([...readFileSync(target)], png);

    // Shown as the page shows images; the page's policy lets it fetch nothing.
    const shown = await driver.executeAsync(
      `const done = arguments[arguments.length - 1];
       const img = new Image();
       img.onload = () => done(img.naturalWidth + 'x' + img.naturalHeight);
       img.onerror = () => done('not shown');
       img.src = 'asset://localhost/' + encodeURIComponent(arguments[0]);`,
      [target],
    );
    assert.equal(shown, '3x2');
  });

  it('keeps the page: links and dropped files never replace it, window.open goes to the browser', async () => {
    await driver.execute(`
      window.__opened = 'not clicked';
      const button = document.createElement('button');
      button.id = 'open-web';
      button.textContent = 'open';
      button.style = 'position:fixed;left:10px;top:10px;width:80px;height:30px;z-index:99999';
      button.onclick = () => { window.__opened = window.open(arguments[0], '_blank'); };
      document.body.appendChild(button);
      const link = document.createElement('a');
      link.id = 'web-link';
      link.href = 'https://example.com/';
      link.textContent = 'link';
      link.style = 'position:fixed;left:10px;top:60px;z-index:99999';
      document.body.appendChild(link);`, ['https://example.com/a b?x=1&y=$(id)']);
    await driver.click('#open-web');
    assert.equal(await driver.execute('return window.__opened'), null);
    const handed = await driver.waitFor(() => {
      const file = path.join(home.root, 'xdg-open.args');
      return existsSync(file) && readFileSync(file, 'utf8');
    }, 'xdg-open');
    assert.deepEqual(handed.split('\0').filter(Boolean), ['https://example.com/a%20b?x=1&y=$(id)']);

    await driver.click('#web-link');
    await driver.execute("location.href = 'file:///etc/hostname'");
    await new Promise((r) => setTimeout(r, 300));
    assert.match(await driver.execute('return location.href'), /^oradel:\/\/localhost\//);
    assert.equal(await driver.execute('return document.getElementById("web-link") !== null'), true);
  });

  it('keeps the zoom at 100 % whatever the keys say', async () => {
    const width = await driver.execute('return window.innerWidth');
    const ctrl = '\uE009';
    const keys = (key) => [
      { type: 'keyDown', value: ctrl },
      { type: 'keyDown', value: key },
      { type: 'keyUp', value: key },
      { type: 'keyUp', value: ctrl },
    ];
    await driver.request('POST', `/session/${driver.session}/actions`, {
      actions: [{ type: 'key', id: 'keyboard', actions: [...keys('='), ...keys('+'), ...keys('='), ...keys('-'), ...keys('-')] }],
    });
    await new Promise((r) => setTimeout(r, 200));
    assert.equal(await driver.execute('return window.innerWidth'), width);
  });

  it('refuses calls from a frame that is not the main page', async () => {
    const answer = await driver.executeAsync(`
      const done = arguments[arguments.length - 1];
      const frame = document.createElement('iframe');
      frame.srcdoc = '<p>child</p>';
      frame.onload = () => {
        const w = frame.contentWindow;
        const channel = w.webkit && w.webkit.messageHandlers && w.webkit.messageHandlers.oradel;
        if (!channel) return done({ reachable: false, hosted: w.__ORADEL__ !== undefined });
        channel.postMessage({ token: 'guess', cmd: 'take_initial_file', args: '{}' })
          .then((a) => done({ reachable: true, answer: JSON.parse(a), hosted: w.__ORADEL__ !== undefined }),
                (e) => done({ reachable: true, error: String(e) }));
      };
      document.body.appendChild(frame);`);
    assert.equal(answer.hosted, false);
    if (answer.reachable) assert.match(answer.answer.err, /not called from the application's page/);
  });

  it('hands a second start over to the running window', async () => {
    await driver.executeAsync(`
      const done = arguments[arguments.length - 1];
      window.__opened = [];
      const id = window.__ORADEL__.addListener('open-file', (e) => window.__opened.push(e.payload));
      window.__ORADEL__.invoke('plugin:event|listen', { event: 'open-file', target: { kind: 'Any' }, handler: id })
        .then(() => done(true), (e) => done(String(e)));`);
    writeFileSync(path.join(home.root, 'second.md'), '# second\n');
    const second = await run(bin, ['second.md'], { env: home.env, cwd: home.root });
    assert.equal(second.code, 0, second.output);
    const opened = await driver.waitFor(async () => {
      const got = await driver.execute('return window.__opened');
      return got.length ? got : null;
    }, 'the open-file event');
    assert.deepEqual(opened, [path.join(home.root, 'second.md')]);
  });

  it('restarts into the program file with the exit handler run first', async () => {
    await driver.execute("localStorage.setItem('storageProbe', '/home/u/notes')");
    const pid = driver.programPid();
    const before = lockPath;
    const stubborn = await startProgramIgnoringHangUp(driver, home.root);
    driver.execute("window.__ORADEL__.invoke('plugin:process|restart')").catch(() => {});
    const lines = await driver.waitFor(() => {
      const all = [...driver.stderr.matchAll(/Claude IDE server listening on ws:\/\/127\.0\.0\.1:\d+ \(lock: (.*)\)/g)];
      return all.length >= 2 ? all : null;
    }, 'the restarted program');
    lockPath = lines[1][1];
    // The new program listens for a second start again once its shell runs.
    await driver.waitFor(() => existsSync(path.join(home.env.XDG_RUNTIME_DIR, 'com.merovast.oradel.sock')), 'the new shell');
    assert.equal(driver.programPid(), pid, 'exec keeps the process');
    assert.equal(existsSync(before), before === lockPath, 'the old lock file went with the exit handler');
    assert.ok(hasEnded(stubborn), 'a terminal program outlived the restart');
    assert.ok(existsSync(lockPath));
  });

  it('removes the lock file on a normal quit', async () => {
    const pid = driver.programPid();
    assert.ok(pid, 'the program runs under the driver');
    assert.ok(existsSync(lockPath));
    process.kill(pid, 'SIGTERM');
    await driver.waitFor(() => hasEnded(pid), 'the program to end');
    assert.equal(existsSync(lockPath), false);
  });

  it('keeps local storage across starts, and closing the window quits cleanly', async () => {
    await driver.request('DELETE', `/session/${driver.session}`).catch(() => {});
    await driver.newSession(bin, ['--automation']);
    await driver.waitFor(async () => (await driver.title()) === 'Oradel', 'the page title');
    assert.equal(await driver.execute("return localStorage.getItem('storageProbe')"), '/home/u/notes');

    const pid = driver.programPid();
    const lines = [...driver.stderr.matchAll(/Claude IDE server listening on ws:\/\/127\.0\.0\.1:\d+ \(lock: (.*)\)/g)];
    const lock = lines.at(-1)[1];
    assert.ok(existsSync(lock));
    const stubborn = await startProgramIgnoringHangUp(driver, home.root);
    // Closed after the script has answered: a window that goes mid-answer leaves the driver no result.
    await driver.execute('setTimeout(() => window.close(), 0)');
    await driver.waitFor(() => hasEnded(pid), 'the program to end');
    assert.equal(existsSync(lock), false);
    assert.ok(hasEnded(stubborn), 'a terminal program outlived the window');
  });
});

// Starts a terminal session whose program ignores the hang-up, as `nohup` makes
// it, and answers that program's pid.
async function startProgramIgnoringHangUp(driver, dir) {
  const pidFile = path.join(dir, `stubborn-${Date.now()}.pid`);
  const call = (cmd, args) =>
    driver.executeAsync(
      `const done = arguments[arguments.length - 1];
       window.__ORADEL__.invoke(arguments[0], arguments[1]).then(
         (value) => done({ value }), (error) => done({ error }));`,
      [cmd, args],
    );
  assert.deepEqual(await call('pty_start', { cwd: dir, shell: 'cmd', cols: 80, rows: 24 }), { value: null });
  assert.deepEqual(await call('pty_write', { data: `trap '' HUP; sleep 1001 & echo $! > ${pidFile}\n` }), { value: null });
  const text = await driver.waitFor(() => existsSync(pidFile) && readFileSync(pidFile, 'utf8').trim(), 'the terminal program');
  return Number(text);
}
