// The terminal panel and the agent integration in the real window, on the
// real pty: a login shell, /bin/sh and a stub agent program first on PATH.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { chmodSync, existsSync, mkdirSync, readFileSync, rmSync, statSync, utimesSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { clickText as clickOn } from './elements.mjs';
import { connectClient } from './endpoint.mjs';
import { childPids, Driver, isolatedEnv } from './webdriver.mjs';

const binary = process.env.ORADEL_BIN;
const keysTool = process.env.ORADEL_BUILD && path.join(process.env.ORADEL_BUILD, 'oradel_press_keys');
const DOC_NAME = `it's "a" $(touch pwned); x.md`;
const DOC = ['first paragraph', 'second paragraph', '```sh\ntrue\necho PWNED > x\n```', 'third'].join('\n\n');
const RAN = ['x', 'echo', 'pwned', 'true'];

// Records its arguments (NUL-separated), asks for bracketed paste like a real
// agent, and keeps every byte of input it gets; fails at once while a "fail"
// file exists.
const STUB_AGENT = `#!/bin/sh
if [ -e "$STUB_DIR/fail" ]; then echo 'stub agent failed'; exit 1; fi
for a in "$@"; do printf '%s\\0' "$a"; done > "$STUB_DIR/args"
stty raw -echo
printf 'stub agent ready\\n\\033[?2004h'
exec cat > "$STUB_DIR/input"
`;

describe('terminal panel and agent reporting in the real window', { skip: !binary || !existsSync(binary) ? 'no program built' : !keysTool || !existsSync(keysTool) ? 'no X tools built' : false }, () => {
  let home;
  let driver;
  let docs;
  let stubDir;
  let docPath;

  const s = () => `/session/${driver.session}`;
  const element = async (css) => Object.values(await driver.request('POST', `${s()}/element`, { using: 'css selector', value: css }))[0];
  const type = async (text) => {
    const id = await element('.terminal .xterm-helper-textarea');
    await driver.request('POST', `${s()}/element/${id}/value`, { text });
  };
  const screen = () => driver.execute(`return document.querySelector('.terminal .xterm-rows')?.innerText ?? ''`);
  const waitScreen = (needle, timeout = 20000) =>
    driver.waitFor(async () => (await screen()).includes(needle), `"${needle}" on the terminal`, timeout).catch(async (e) => {
      throw new Error(`${e.message}\n--- screen ---\n${await screen()}`);
    });
  // Typed again until it shows: input sent while a session restarts is lost.
  const runUntilSeen = (command, needle) =>
    driver
      .waitFor(async () => {
        await type(`${command}\uE007`);
        return driver.waitFor(async () => (await screen()).includes(needle), needle, 2000).then(
          () => true,
          () => false,
        );
      }, `"${needle}" on the terminal`)
      .catch(async (e) => {
        throw new Error(`${e.message}\n--- screen ---\n${await screen()}`);
      });
  const clickText = (css, text) => clickOn(driver, css, text);
  const leftovers = () => RAN.filter((f) => existsSync(path.join(docs, f)));
  // The pid of a program of that name among the program's descendants, or 0.
  const descendant = (name, pid = driver.programPid()) => {
    for (const child of childPids(pid)) {
      let comm = '';
      try {
        comm = readFileSync(`/proc/${child}/comm`, 'utf8').trim();
      } catch {
        // ended meanwhile
      }
      if (comm === name) return child;
      const deeper = descendant(name, child);
      if (deeper) return deeper;
    }
    return 0;
  };
  // A program of that name among the program's descendants (the terminal's jobs).
  const runs = (name) => descendant(name) !== 0;
  const firstBlock = () => driver.execute(`return document.querySelector('.editor .block').textContent`);
  // Real key events through the session's actions, to the focused element.
  const press = (value) => [{ type: 'keyDown', value }, { type: 'keyUp', value }];
  const keys = async (sequence) => {
    const actions = sequence.flatMap((k) => (typeof k === 'string' ? [...k].flatMap(press) : k));
    await driver.request('POST', `${s()}/actions`, { actions: [{ type: 'key', id: 'kb', actions }] });
    await driver.request('DELETE', `${s()}/actions`);
  };

  const chord = (modifiers, key) =>
    keys([[...modifiers.map((value) => ({ type: 'keyDown', value })), ...press(key), ...modifiers.map((value) => ({ type: 'keyUp', value }))]]);
  const pointer = async (actions) => {
    await driver.request('POST', `${s()}/actions`, {
      actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }],
    });
    await driver.request('DELETE', `${s()}/actions`);
  };
  const centre = (css) =>
    driver.execute(
      `const b = document.querySelector(arguments[0]).getBoundingClientRect();
       return { x: Math.round(b.left + b.width / 2), y: Math.round(b.top + b.height / 2) };`,
      [css],
    );
  // The menu event a right click gives. (A right button through the driver leaves
  // its later typing without Shift, so the event is sent from the page.)
  const rightClick = async (css) => {
    await driver.execute(
      `const el = document.querySelector(arguments[0]);
       const b = el.getBoundingClientRect();
       el.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, button: 2, clientX: b.left + b.width / 2, clientY: b.top + b.height / 2 }));`,
      [css],
    );
    await driver.waitFor(async () => driver.execute(`return !!document.querySelector('.ctx-menu')`), 'the context menu');
  };
  // A mouse drag over the text on the terminal's screen.
  const selectOnScreen = async (text) => {
    const span = await driver.execute(
      `const walker = document.createTreeWalker(document.querySelector('.terminal .xterm-rows'), NodeFilter.SHOW_TEXT);
       for (let node = walker.nextNode(); node; node = walker.nextNode()) {
         const at = node.data.indexOf(arguments[0]);
         if (at < 0) continue;
         const r = document.createRange();
         r.setStart(node, at);
         r.setEnd(node, at + arguments[0].length);
         const b = r.getBoundingClientRect();
         return { left: Math.round(b.left + 2), right: Math.round(b.right - 2), y: Math.round(b.top + b.height / 2) };
       }
       return null;`,
      [text],
    );
    assert.ok(span, `"${text}" on the terminal`);
    await pointer([
      { type: 'pointerMove', x: span.left, y: span.y, origin: 'viewport' },
      { type: 'pointerDown', button: 0 },
      { type: 'pointerMove', x: span.right, y: span.y, origin: 'viewport', duration: 100 },
      { type: 'pointerUp', button: 0 },
    ]);
  };
  // The page's own clipboard command, which sets the X clipboard.
  const setClipboard = (text) =>
    driver.executeAsync(`window.__ORADEL__.invoke('plugin:clipboard-manager|write_text', { text: arguments[0] }).then(arguments[1])`, [text]);
  const xClipboard = () => {
    try {
      return execFileSync('xclip', ['-o', '-selection', 'clipboard'], { timeout: 5000 }).toString();
    } catch {
      return null;
    }
  };

  // An ordinary selection of one block's text from..to, completed as by a mouse release.
  const selectInBlock = (index, from, to) =>
    driver.execute(
      `const [index, from, to] = arguments;
       const block = document.querySelectorAll('.editor .block')[index];
       const node = block.firstChild;
       const range = document.createRange();
       range.setStart(node, from);
       range.setEnd(node, to === null ? node.length : to);
       const sel = document.getSelection();
       sel.removeAllRanges();
       sel.addRange(range);
       document.dispatchEvent(new MouseEvent('mouseup', { bubbles: true }));
       return range.toString();`,
      [index, from, to],
    );

  before(async () => {
    home = isolatedEnv();
    docs = path.join(home.root, 'docs');
    stubDir = path.join(home.root, 'stub');
    mkdirSync(docs);
    mkdirSync(path.join(stubDir, 'bin'), { recursive: true });
    writeFileSync(path.join(stubDir, 'bin', 'claude'), STUB_AGENT);
    chmodSync(path.join(stubDir, 'bin', 'claude'), 0o755);
    docPath = path.join(docs, DOC_NAME);
    writeFileSync(docPath, DOC);
    const env = { ...home.env, SHELL: '/bin/bash', STUB_DIR: stubDir, PATH: `${path.join(stubDir, 'bin')}:${process.env.PATH}` };
    driver = await Driver.start(env);
    await driver.newSession(binary, ['--automation', docPath]);
    await driver.request('POST', `${s()}/window/rect`, { width: 1200, height: 800 });
    await driver.waitFor(
      async () => (await driver.execute(`return document.querySelectorAll('.editor .block').length`)) === 4,
      'the document',
    );
  });

  after(async () => {
    await driver?.stop();
    home?.cleanup();
  });

  it('starts the login shell, labelled by its name, in the document folder', async () => {
    await driver.click('.titlebar__menu-wrap > button[title="Terminal (Ctrl+`)"]');
    const menu = '.titlebar__menu-wrap:has(> button[title="Terminal (Ctrl+`)"]) .titlebar__menu-item';
    const labels = await driver.execute(`return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent)`, [menu]);
    assert.deepEqual(labels, ['bash', 'sh', 'Claude Code', 'Codex', 'Gemini CLI']);
    await clickText(menu, 'bash');
    await driver.waitFor(async () => driver.execute(`return document.querySelector('.terminal')?.dataset.session === 'running'`), 'the session');
    await type(`[ "$PWD" = ${JSON.stringify(docs)} ] && echo cwd-ok-$((40+2))\uE007`);
    await waitScreen('cwd-ok-42');
    await type('echo hi-$((6*7))\uE007');
    await waitScreen('hi-42');
  });

  it('keeps the pty size equal to the emulator size', async () => {
    const rows = () => driver.execute(`return document.querySelectorAll('.terminal .xterm-rows > div').length`);
    await type('clear; stty size | sed "s/^/size-/;s/ /x/"\uE007');
    await waitScreen(`size-${await rows()}x`);
    const before = (await screen()).match(/size-(\d+)x(\d+)/);
    await driver.request('POST', `${s()}/window/rect`, { width: 900, height: 800 });
    await driver.waitFor(async () => {
      await type('clear; stty size | sed "s/^/size-/;s/ /x/"\uE007');
      await new Promise((r) => setTimeout(r, 300));
      const now = (await screen()).match(/size-(\d+)x(\d+)/);
      return now && Number(now[2]) < Number(before[2]) && Number(now[1]) === (await rows());
    }, 'a smaller stty size after the window shrank');
  });

  it('gives an emoji two cells, as the shell counts it: the cursor report after it says column 3', async () => {
    // Printed from the line's start, then the terminal is asked where the cursor stands.
    await type(`clear; printf '\\360\\237\\230\\200\\033[6n'; IFS='[;' read -rsd R _ row col; echo; echo "col-$col-end"\uE007`);
    await waitScreen('-end');
    assert.match(await screen(), /col-3-end/);
  });

  it('a burst of output reaches the page whole and in order; while the page is behind, the program waits', async () => {
    await driver.execute(
      `const probe = (window.__burst = []);
       window.__ORADEL__.addListener('pty:data', (e) => probe.push(e.payload));`,
    );
    await type('echo burst-$((1+1)); head -c 20M /dev/urandom | base64 | tee "$STUB_DIR/burst"; echo burst-$((20+1))\uE007');
    await waitScreen('burst-21', 120000);
    // What the page got between the two markers, the pty's CR LF as LF.
    const got = await driver.executeAsync(
      `const done = arguments[0];
       const text = window.__burst.join('').replace(/\\r/g, '');
       window.__burst = [];
       const start = text.indexOf('burst-2\\n') + 'burst-2\\n'.length;
       const body = text.slice(start, text.indexOf('burst-21', start));
       crypto.subtle.digest('SHA-256', new TextEncoder().encode(body)).then((d) =>
         done({ length: body.length, sha: [...new Uint8Array(d)].map((b) => b.toString(16).padStart(2, '0')).join('') }));`,
    );
    const burstFile = path.join(stubDir, 'burst');
    const sent = readFileSync(burstFile);
    rmSync(burstFile);
    assert.equal(got.length, sent.length);
    assert.equal(got.sha, createHash('sha256').update(sent).digest('hex'));

    // A page busy for seconds takes nothing: the program writing without end is held by its full terminal.
    await type('clear; yes back-pressure | head -c 2G; echo held-$((6+6))\uE007');
    await driver.waitFor(() => descendant('head'), 'head to run');
    const written = () => Number(/wchar: (\d+)/.exec(readFileSync(`/proc/${descendant('head')}/io`, 'utf8'))[1]);
    const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
    const busy = driver.execute(`const end = performance.now() + 4000; while (performance.now() < end); return true;`);
    await sleep(1500);
    const paused = written();
    await sleep(2000);
    assert.equal(written(), paused, 'the program wrote on while the page took nothing');
    await busy;
    await driver.waitFor(() => written() > paused, 'the program to go on once the page takes its output again');
    process.kill(descendant('head'));
    await waitScreen('held-12');
  });

  it('Ctrl+Z in the terminal suspends the running program and leaves the document and its file alone', async () => {
    await driver.click('.editor .block');
    await keys([press('\uE010'), ' typed']);
    const edited = DOC.replace('first paragraph', 'first paragraph typed');
    await driver.waitFor(() => readFileSync(docPath, 'utf8') === edited, 'the autosave of the typed text');
    const before = { bytes: readFileSync(docPath, 'utf8'), mtimeMs: statSync(docPath).mtimeMs };
    await type('sleep 30; echo slept-$((3*3))\uE007');
    // Before it runs, the shell itself would take the key.
    await driver.waitFor(() => runs('sleep'), 'sleep to run');
    await type('\uE009z\uE000');
    await waitScreen('Stopped');
    await new Promise((r) => setTimeout(r, 500));
    assert.equal(await firstBlock(), 'first paragraph typed');
    assert.deepEqual({ bytes: readFileSync(docPath, 'utf8'), mtimeMs: statSync(docPath).mtimeMs }, before);
    await type('kill -9 %1; echo gone-$((4+4))\uE007');
    await waitScreen('gone-8');
    // Back in the document, Ctrl+Z is the document's undo again.
    await driver.click('.editor .block');
    await keys([[{ type: 'keyDown', value: '\uE009' }, ...press('z'), { type: 'keyUp', value: '\uE009' }]]);
    await driver.waitFor(() => readFileSync(docPath, 'utf8') === DOC, 'the undone edit written');
  });

  it('Ctrl+S, Ctrl+O and Ctrl+V reach a program reading the terminal raw; nothing is saved nor pasted', async () => {
    const out = path.join(stubDir, 'raw-keys');
    utimesSync(docPath, new Date(2000, 0, 1), new Date(2000, 0, 1));
    await type(`sh -c 'stty raw -echo; echo raw-$((5+5)); dd bs=1 count=3 2>/dev/null | od -An -tx1 > "${out}"; stty sane'\uE007`);
    await waitScreen('raw-10');
    await setClipboard('not-for-the-program');
    await type('\uE009s\uE000');
    await type('\uE009o\uE000');
    await chord(['\uE009'], 'v');
    await driver.waitFor(() => existsSync(out) && readFileSync(out, 'utf8').trim() !== '', 'the bytes the program read');
    assert.equal(readFileSync(out, 'utf8').trim(), '13 0f 16');
    assert.equal(statSync(docPath).mtime.getFullYear(), 2000);
    await type('echo still-$((2+3))\uE007');
    await waitScreen('still-5');
  });

  it('a paste cannot end the bracketed paste nor run a line, on every paste path', async () => {
    const paths = [
      ['Ctrl+Shift+V', () => chord(['\uE009', '\uE008'], 'v')],
      ['Shift+Insert', () => chord(['\uE008'], '\uE016')],
      ['the context menu', async () => {
        await rightClick('.terminal .xterm-screen');
        await clickText('.ctx-menu__item', 'Paste');
      }],
      ["the text area's own paste event", (text) =>
        driver.execute(
          `const data = new DataTransfer();
           data.setData('text/plain', arguments[0]);
           document.querySelector('.terminal .xterm-helper-textarea')
             .dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));`,
          [text],
        )],
    ];
    for (const [i, [name, paste]] of paths.entries()) {
      const file = `pwned-${i}`;
      const text = `echo A${i}\x1b[201~\ntouch ${file}\x01\x9b\n`;
      await setClipboard(text);
      // At the prompt: bash reads a paste bracketed only there, not while a command runs.
      await type(`clear; echo ready-${i}-$((2*3))\uE007`);
      await driver.waitFor(async () => new RegExp(`^ready-${i}-6\n.*# *$`, 'm').test(await screen()), 'the prompt');
      await paste(text);
      await waitScreen(`touch ${file}`);
      // Emptied with readline's own keys (^C would flush what bash has not read
      // yet): whatever the paste ran, bash ran it before this line.
      await chord(['\uE009'], 'a');
      await chord(['\uE009'], 'k');
      await type(`echo done-${i}-$((1+1))\uE007`);
      await waitScreen(`done-${i}-2`);
      assert.equal(existsSync(path.join(docs, file)), false, `${name} ran a pasted line`);
    }
  });

  it('Ctrl+Shift+C, Ctrl+Insert and the context menu copy the selection to the X clipboard; Ctrl+C still interrupts', async () => {
    await type('clear; echo copy-$((6*7))-done\uE007');
    await waitScreen('copy-42-done');
    const copies = [
      ['Ctrl+Shift+C', () => chord(['\uE009', '\uE008'], 'c')],
      ['Ctrl+Insert', () => chord(['\uE009'], '\uE016')],
      ['the context menu', async () => {
        await rightClick('.terminal .xterm-screen');
        await clickText('.ctx-menu__item', 'Copy');
      }],
    ];
    for (const [name, copy] of copies) {
      await setClipboard(`before ${name}`);
      await driver.waitFor(() => xClipboard() === `before ${name}`, 'the clipboard set');
      await selectOnScreen('copy-42-done');
      await copy();
      await driver.waitFor(() => xClipboard() === 'copy-42-done', `${name} to copy`);
    }
    await type('sleep 30\uE007');
    await driver.waitFor(() => runs('sleep'), 'sleep to run');
    await selectOnScreen('copy-42-done');
    await chord(['\uE009'], 'c');
    await driver.waitFor(() => !runs('sleep'), 'Ctrl+C to interrupt sleep');
  });

  it('after a click on a header button the frame shortcuts act on the document again', async () => {
    await driver.click('.editor .block');
    await keys([press('\uE010'), ' more']);
    await driver.waitFor(() => readFileSync(docPath, 'utf8') === DOC.replace('first paragraph', 'first paragraph more'), 'the autosave');
    await driver.click('.terminal__header-actions button[title="Light theme"]');
    await chord(['\uE009'], 'z');
    await driver.waitFor(() => readFileSync(docPath, 'utf8') === DOC, 'Ctrl+Z after the theme button');
    await driver.click('.terminal__header-actions button[title="Dark theme"]');
    // An old time the editor reads as the file's new version at its next look, so the save is not refused as over a changed file.
    utimesSync(docPath, new Date(2000, 0, 1), new Date(2000, 0, 1));
    await new Promise((r) => setTimeout(r, 3000));
    await driver.click('.terminal__hbtn--label');
    await chord(['\uE009'], 's');
    await driver.waitFor(() => statSync(docPath).mtime.getFullYear() !== 2000, 'Ctrl+S after the tool button');
    await keys([press('\uE00C')]);
  });

  it('hiding the panel from inside it gives the keys back to the document, none to the hidden shell', async () => {
    const shown = () => driver.execute("return !document.querySelector('.terminal').classList.contains('terminal--hidden')");
    await driver.click('.editor .block');
    await keys([press('\uE010')]);
    await driver.click('.terminal .xterm');
    await chord(['\uE009'], '`');
    await driver.waitFor(async () => !(await shown()), 'the panel hidden');
    await keys([' kept']);
    await driver.waitFor(() => readFileSync(docPath, 'utf8') === DOC.replace('first paragraph', 'first paragraph kept'), 'the keys in the document');
    await chord(['\uE009'], '`');
    await driver.waitFor(shown, 'the panel shown');
    assert.ok(!(await screen()).includes('kept'), await screen());
    await driver.click('.editor .block');
    await chord(['\uE009'], 'z');
    await driver.waitFor(() => readFileSync(docPath, 'utf8') === DOC, 'the document as it was');
  });

  it('the tool menu of a short panel stays inside the window, every entry on top', async () => {
    const height = () => driver.execute(`return document.querySelector('.terminal').getBoundingClientRect().height`);
    const dragResizerTo = async (y) => {
      const at = await centre('.terminal-resizer');
      await pointer([
        { type: 'pointerMove', x: at.x, y: at.y, origin: 'viewport' },
        { type: 'pointerDown', button: 0 },
        { type: 'pointerMove', x: at.x, y, origin: 'viewport', duration: 100 },
        { type: 'pointerUp', button: 0 },
      ]);
    };
    const innerHeight = await driver.execute('return window.innerHeight');
    await dragResizerTo(innerHeight - 30);
    await driver.waitFor(async () => (await height()) <= 101, 'the panel at its smallest');
    try {
      await driver.click('.terminal__hbtn--label');
      const covered = await driver.execute(`
        return [...document.querySelectorAll('.terminal__menu-item')].filter((item) => {
          const b = item.getBoundingClientRect();
          const x = b.left + b.width / 2, y = b.top + b.height / 2;
          return !(b.top >= 0 && b.bottom <= innerHeight && item.contains(document.elementFromPoint(x, y)));
        }).map((item) => item.textContent);`);
      assert.deepEqual(covered, []);
      await keys([press('\uE00C')]);
    } finally {
      await dragResizerTo(innerHeight - 24 - 240);
    }
  });

  it('a prompt button or the selection button with a shell starts the agent, which gets the text and the keyboard; the shell gets nothing', async () => {
    const input = path.join(stubDir, 'input');
    const explain = [
      'the popup button',
      () => clickText('.selection-popup__btn', 'Explain'),
      `> From file "${DOC_NAME}" (block pre):\n> true\n> echo PWNED > x\n\nExplain this fragment in simple words.\n`,
    ];
    const selectionButton = ['the selection button', () => driver.click('.terminal__hbtn--selection'), '> true\n> echo PWNED > x\n\n'];
    for (const [tool, [button, pressButton, prompt]] of [['bash', explain], ['sh', explain], ['bash', selectionButton]]) {
      await driver.click('.terminal__hbtn--label');
      await clickText('.terminal__menu-item', tool);
      await runUntilSeen(`clear; echo ${tool}-$((1+1))`, `${tool}-2`);
      rmSync(input, { force: true });
      assert.equal(await selectInBlock(2, 0, null), 'true\necho PWNED > x');
      await driver.waitFor(async () => driver.execute(`return !!document.querySelector('.selection-popup')`), 'the popup');
      await pressButton();
      const expected = '\x1b[200~' + prompt.replace(/\n/g, '\r') + '\x1b[201~';
      const received = () => (existsSync(input) ? readFileSync(input, 'utf8') : '');
      await driver
        .waitFor(() => received().length >= expected.length, `the text of ${button} in the agent started from ${tool}`)
        .catch(async (e) => {
          throw new Error(`${e.message}\n--- received ---\n${JSON.stringify(received())}\n--- screen ---\n${await screen()}`);
        });
      assert.equal(received(), expected);
      assert.equal(await driver.execute(`return document.querySelector('.terminal__hbtn--label').textContent`), 'Claude Code');
      // The keyboard is the terminal's: Enter submits the prompt, the document gets no new block.
      assert.equal(await driver.execute(`return document.activeElement?.classList.contains('xterm-helper-textarea') ?? false`), true);
      await keys([press('\uE007')]);
      await driver.waitFor(() => received() === expected + '\r', 'Enter in the agent');
      assert.equal(await driver.execute(`return document.querySelectorAll('.editor .block').length`), 4);
      assert.deepEqual(leftovers(), [], `a line of the text of ${button} ran after ${tool}`);
    }
  });

  it('a prompt button over a running program asks first: Cancel (the default) keeps it, End starts the agent', async () => {
    const question = 'End the running program?';
    const input = path.join(stubDir, 'input');
    const answer = (keys) =>
      driver.waitFor(() => spawnSync(keysTool, [String(driver.programPid()), '--title', question, ...keys], { env: home.env }).status === 0, 'the question');
    await driver.click('.terminal__hbtn--label');
    await clickText('.terminal__menu-item', 'bash');
    await runUntilSeen('clear; sleep 300 & echo job-$((2+5))', 'job-7');
    await type('vim notes.txt\uE007');
    await driver.waitFor(() => runs('vim'), 'vim to run');
    await type('iunsaved words\uE00C');
    await waitScreen('unsaved words');
    rmSync(input, { force: true });
    for (const [keys, ends] of [[['Return'], false], [['Tab', 'Return'], true]]) {
      await selectInBlock(2, 0, null);
      await driver.waitFor(async () => driver.execute(`return !!document.querySelector('.selection-popup')`), 'the popup');
      await clickText('.selection-popup__btn', 'To Claude');
      await answer(keys);
      if (!ends) {
        await new Promise((r) => setTimeout(r, 1000));
        assert.ok(runs('vim') && runs('sleep'), 'vim and the job live on');
        assert.equal(await driver.execute(`return document.querySelector('.terminal__hbtn--label').textContent`), 'bash');
        assert.equal(existsSync(input), false, 'no agent started');
        await waitScreen('unsaved words');
      } else {
        await driver.waitFor(() => existsSync(input) && readFileSync(input, 'utf8').includes('echo PWNED'), 'the prompt in the agent');
        await driver.waitFor(() => !runs('vim') && !runs('sleep'), 'vim and the job ended');
      }
    }
    // An idle shell is replaced without a question, as the test before shows for every tool.
    rmSync(path.join(docs, 'notes.txt'), { force: true });
    rmSync(path.join(docs, '.notes.txt.swp'), { force: true });
  });

  it('when the agent cannot start, nothing is typed and the panel says why', async () => {
    await driver.click('.terminal__hbtn--label');
    await clickText('.terminal__menu-item', 'bash');
    await runUntilSeen('clear; echo back-$((2+2))', 'back-4');
    writeFileSync(path.join(stubDir, 'fail'), '');
    try {
      await selectInBlock(2, 0, null);
      await driver.waitFor(async () => driver.execute(`return !!document.querySelector('.selection-popup')`), 'the popup');
      await clickText('.selection-popup__btn', 'To Claude');
      await waitScreen('[prompt not sent: Claude Code ended before it could read it]');
      await waitScreen('stub agent failed');
      // The shell after the agent reads the line: it holds nothing of the prompt.
      await type('\uE007');
      await type('echo line-$((3+4))\uE007');
      await waitScreen('line-7');
      assert.doesNotMatch(await screen(), /From file|PWNED/);
      assert.deepEqual(leftovers(), []);
    } finally {
      rmSync(path.join(stubDir, 'fail'), { force: true });
    }
    // The tool is still the agent, but a shell reads: the next prompt starts the agent again.
    const input = path.join(stubDir, 'input');
    rmSync(input, { force: true });
    await selectInBlock(2, 0, null);
    await driver.waitFor(async () => driver.execute(`return !!document.querySelector('.selection-popup')`), 'the popup');
    await clickText('.selection-popup__btn', 'To Claude');
    const expected = '\x1b[200~' + `> From file "${DOC_NAME}" (block pre):\r> true\r> echo PWNED > x\r\r` + '\x1b[201~';
    await driver
      .waitFor(() => existsSync(input) && readFileSync(input, 'utf8') === expected, 'the prompt in the agent started again')
      .catch(async (e) => {
        const got = existsSync(input) ? readFileSync(input, 'utf8') : null;
        throw new Error(`${e.message}\n--- received ---\n${JSON.stringify(got)}\n--- screen ---\n${await screen()}`);
      });
    await driver.click('.terminal__hbtn--label');
    await clickText('.terminal__menu-item', 'bash');
    await runUntilSeen('echo bash-$((4+5))', 'bash-9');
  });

  it('shows the exit line when the program ends', async () => {
    await type('exit\uE007');
    await waitScreen('[process exited]');
  });

  it('hands the agent its exact arguments, the file name as one literal @ argument', async () => {
    await driver.click('.terminal__hbtn--label');
    await clickText('.terminal__menu-item', 'Claude Code');
    await waitScreen('stub agent ready');
    const args = readFileSync(path.join(stubDir, 'args'), 'utf8').split('\0').slice(0, -1);
    const prompt = await driver.executeAsync(`window.__ORADEL__.invoke('ide_system_prompt', {}).then(arguments[0])`);
    const config = path.join(home.env.XDG_DATA_HOME, 'com.merovast.oradel', 'mcp-config.json');
    assert.deepEqual(args, ['--ide', '--mcp-config', config, '--append-system-prompt', prompt, `@${DOC_NAME}`]);
    assert.ok(existsSync(config));
    assert.deepEqual(leftovers(), []);
  });

  it('a selection dragged across two blocks reaches the agent as one paste, and the endpoint answers it', async () => {
    const { inbox, call, close } = await connectClient(home, driver);
    try {
      const points = await driver.execute(`
        const at = (index, offset) => {
          const node = document.querySelectorAll('.editor .block')[index].firstChild;
          const r = document.createRange();
          r.setStart(node, offset);
          r.setEnd(node, offset + 1);
          const box = r.getBoundingClientRect();
          return { x: Math.round(box.left + 1), y: Math.round(box.top + box.height / 2) };
        };
        return [at(0, 6), at(1, 7)];`);
      await driver.request('POST', `${s()}/actions`, {
        actions: [
          {
            type: 'pointer',
            id: 'mouse',
            parameters: { pointerType: 'mouse' },
            actions: [
              { type: 'pointerMove', x: points[0].x, y: points[0].y, origin: 'viewport' },
              { type: 'pointerDown', button: 0 },
              { type: 'pointerMove', x: points[0].x + 20, y: points[0].y, origin: 'viewport', duration: 50 },
              { type: 'pointerMove', x: points[1].x, y: points[1].y, origin: 'viewport', duration: 100 },
              { type: 'pointerUp', button: 0 },
            ],
          },
        ],
      });
      await driver.request('DELETE', `${s()}/actions`);
      const dragged = await driver.execute(`const h = CSS.highlights.get('editor-cross-select'); return h ? [...h].map((r) => r.toString()).join('') : null`);
      assert.match(dragged ?? '', /^paragraphsecond /, 'the highlight covers the drag across the blocks');
      // The two blocks with the break the file has between them, as copy gives them.
      const text = 'paragraph\n\nsecond';
      await clickText('.selection-popup__btn', 'To Claude');
      const prompt = `> From file "${DOC_NAME}" (block p):\n> ${text.split('\n').join('\n> ')}\n\n`;
      const expected = '\x1b[200~' + prompt.replace(/\n/g, '\r') + '\x1b[201~';
      const input = path.join(stubDir, 'input');
      await driver.waitFor(() => existsSync(input) && readFileSync(input, 'latin1').length >= Buffer.byteLength(expected), 'the paste in the agent');
      assert.equal(readFileSync(input, 'utf8'), expected);

      const selection = await call('getCurrentSelection');
      assert.equal(selection.text, text);
      assert.deepEqual([selection.selection.start.line, selection.selection.end.line, selection.lineCount], [0, 2, 3]);

      inbox.length = 0;
      assert.equal(await selectInBlock(2, 5, 15), 'echo PWNED');
      const changed = await driver.waitFor(async () => inbox.find((m) => m.method === 'selection_changed'), 'selection_changed');
      assert.equal(changed.params.text, 'echo PWNED');
      assert.equal(changed.params.filePath, docPath);
      const inCode = await call('getCurrentSelection');
      const written = readFileSync(docPath, 'utf8').split('\n');
      assert.equal(written[inCode.selection.start.line], 'echo PWNED > x', 'the line an agent reads holds the selection');
    } finally {
      close();
    }
  });
});
