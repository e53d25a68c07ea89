// The steps of the typing table and of generated sessions as real key and
// pointer actions through WebDriver in the real window, and the session engine
// on top of them (documents seeded through the markdown text mode, as a user would).
import { readFileSync } from 'node:fs';
import { rowsMarkup } from '../page/editor/keyProbes.mjs';
import { plainStep } from '../page/editor/sessions/chromiumEngine.mjs';
import { probeScript } from '../page/editor/sessions/probeBundle.mjs';

export const KEY = {
  Enter: '\uE007', Backspace: '\uE003', Delete: '\uE017', Tab: '\uE004', Home: '\uE011', End: '\uE010',
  ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015',
  Shift: '\uE008', Control: '\uE009',
};
const tap = (value) => [{ type: 'keyDown', value }, { type: 'keyUp', value }];

// 'Control+KeyZ' or 'Shift+Tab' as key actions, modifiers held around the key.
export function chord(spec) {
  const parts = spec.split('+');
  const key = parts.pop();
  const value = KEY[key] ?? (key.startsWith('Key') ? key.slice(3).toLowerCase() : key);
  const mods = parts.map((m) => KEY[m]);
  return [...mods.map((m) => ({ type: 'keyDown', value: m })), ...tap(value), ...mods.reverse().map((m) => ({ type: 'keyUp', value: m }))];
}

// GTK takes a press within its double-click time (400 ms) of the last one, near
// it, as a double click; separate clicks of a step list wait that long, as a hand does.
const DOUBLE_CLICK_MS = 500;

export function windowSteps(driver) {
  let lastPress = 0;
  const apart = async () => {
    const wait = lastPress + DOUBLE_CLICK_MS - Date.now();
    if (wait > 0) await new Promise((r) => setTimeout(r, wait));
  };
  const pressed = () => (lastPress = Date.now());
  const perform = async (actions) => {
    const presses = actions.some((a) => a.type === 'pointer' && a.actions.some((x) => x.type === 'pointerDown'));
    if (presses) await apart();
    await driver.request('POST', `/session/${driver.session}/actions`, { actions });
    if (presses) pressed();
    await driver.request('DELETE', `/session/${driver.session}/actions`);
  };
  const keys = (list) => perform([{ type: 'key', id: 'kb', actions: list }]);
  const pointer = (list) => perform([{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: list }]);
  const move = (p, duration = 0) => ({ type: 'pointerMove', x: p.x, y: p.y, origin: 'viewport', duration });
  const press = [{ type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }];
  const settle = () =>
    driver.executeAsync('const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done(null)));');
  const probe = (name, ...args) => driver.execute(`return window.__sessionProbe[arguments[0]](...arguments[1])`, [name, args]);
  // A point scrolled out by placing another one is held at the window's edge, as a dragging hand is.
  const point = async ([row, unit]) => {
    const p = await probe('pointAt', row, unit);
    if (!p) throw new Error(`no row ${row} on screen`);
    const [w, h] = await driver.execute('return [innerWidth, innerHeight]');
    return { x: Math.min(Math.max(p.x, 1), w - 2), y: Math.min(Math.max(p.y, 1), h - 2) };
  };
  // The selection popup floats above a selection, over the rows above it. A hand
  // that means the text under it first lets the selection go, pressing on a bare
  // part of the status bar, rather than press one of the popup's buttons.
  const uncover = async (p) => {
    const covered = () => driver.execute(
      'const e = document.elementFromPoint(arguments[0], arguments[1]); return !!e && !!e.closest(".selection-popup")',
      [p.x, p.y],
    );
    if (!(await covered())) return;
    const bare = await driver.execute(`const bar = document.querySelector('.statusbar').getBoundingClientRect();
      for (let x = Math.round(bar.right) - 2; x > bar.left; x -= 4) {
        const y = Math.round(bar.top + bar.height / 2);
        if (document.elementFromPoint(x, y)?.classList.contains('statusbar')) return { x, y };
      }
      return null;`);
    if (!bare) throw new Error('the selection popup covers the place and the status bar has no bare part');
    await pointer([move(bare), ...press]);
    await driver.waitFor(async () => !(await covered()), 'the selection popup to go');
  };
  const clickCentre = async (css, nth = 0) => {
    const p = await probe('centreOf', css, nth);
    if (!p) throw new Error(`nothing to click at ${css}`);
    await pointer([move(p), ...press]);
  };
  const clickMarked = async (script, args) => {
    await driver.execute(`document.querySelectorAll('[data-under-test]').forEach((e) => e.removeAttribute('data-under-test'));
      const el = (${script})(...arguments); el.setAttribute('data-under-test', '');`, args);
    await apart();
    await driver.click('[data-under-test]');
    pressed();
  };

  // The system clipboard, through the window's own clipboard command.
  const clipboard = (text) =>
    driver.executeAsync(
      `const done = arguments[arguments.length - 1];
       window.__ORADEL__.invoke('plugin:clipboard-manager|write_text', { text: arguments[0] }).then(() => done(null), (e) => done(String(e)));`,
      [text],
    );
  const clipboardText = () =>
    driver.executeAsync(
      `const done = arguments[arguments.length - 1];
       window.__ORADEL__.invoke('plugin:clipboard-manager|read_text', {}).then(done, (e) => done('error: ' + e));`,
    );

  async function run(given) {
    const step = plainStep(given);
    if (step.at) {
      const [row, where, right = 0] = step.at;
      await clickMarked(
        "(n) => { const r = document.querySelectorAll('.editor [data-block-id]')[n]; return r.querySelector('.block__text') ?? r.querySelector('.block'); }",
        [row],
      );
      await keys([...tap(where === 'start' ? KEY.Home : KEY.End), ...Array.from({ length: right }, () => tap(KEY.ArrowRight)).flat()]);
    } else if (step.cell) {
      await clickMarked('(css) => document.querySelector(".editor " + css)', [step.cell]);
      await keys(tap(KEY.End));
    } else if (step.click) {
      const p = await point(step.click);
      await uncover(p);
      await pointer([move(p), ...press]);
    } else if (step.dblclick) {
      const p = await point(step.dblclick);
      await uncover(p);
      await pointer([move(p), ...press, ...press]);
    } else if (step.drag) {
      let a = await point(step.drag[0]);
      const b = await point(step.drag[1]);
      // Placing the far end may have scrolled the near one.
      Object.assign(a, await point(step.drag[0]));
      await uncover(a);
      await pointer([move(a), { type: 'pointerDown', button: 0 }, move({ x: a.x + 2, y: a.y }, 30), move(b, 120), { type: 'pointerUp', button: 0 }]);
    } else if (step.menu) {
      const [kind, row, type] = step.menu;
      const button = `.editor .block-row__btn--${kind}`;
      const centre = await probe('centreOf', button, row);
      if (centre) await uncover(centre);
      const text = await point([row, 0]);
      await uncover(text);
      await pointer([move(text)]);
      const at = await probe('pressPointOf', button, row);
      if (!at || at.covered) throw new Error(`nothing to click at ${button}`);
      await pointer([move(at), ...press]);
      const item = await probe('centreOf', '.block-menu__item--has-submenu');
      if (item) await pointer([move({ x: item.x - 10, y: item.y }), move(item, 50)]);
      const choice = `.block-menu--submenu [data-type="${type}"]`;
      await driver.waitFor(() => probe('centreOf', choice), 'the "Turn into" submenu');
      await clickCentre(choice);
    } else if (step.type !== undefined) {
      await keys([...(step.home ? tap(KEY.Home) : []), ...[...step.type].flatMap(tap)]);
    } else if (step.press) {
      await keys(chord(step.press));
    } else if (step.select) {
      await keys([{ type: 'keyDown', value: KEY.Shift }, ...Array.from({ length: step.select }, () => tap(KEY.ArrowRight)).flat(), { type: 'keyUp', value: KEY.Shift }]);
    } else if (step.wait) {
      await new Promise((r) => setTimeout(r, step.wait));
    } else if (step.outside) {
      await driver.execute("document.querySelector('.titlebar button').focus()");
    } else if (step.paste !== undefined) {
      await clipboard(step.paste);
      await keys(chord('Control+KeyV'));
    }
    await settle();
  }

  const inTextMode = () => driver.execute("return !!document.querySelector('.md-editor__textarea')");
  async function toggleTextMode(on) {
    await keys(chord('Control+Shift+KeyM'));
    await driver.waitFor(async () => (await inTextMode()) === on, on ? 'the text mode' : 'the block editor');
    if (!on) await driver.waitFor(() => driver.execute("return !!document.querySelector('.editor [data-block-id]')"), 'the blocks');
  }

  const rowsShown = () =>
    driver.execute(`document.querySelectorAll('[data-under-test]').forEach((e) => e.removeAttribute('data-under-test'));
      return (${rowsMarkup})()`);
  // The text mode shows the file's own text of untouched blocks; the tables
  // expect the blocks in the writer's form, which the text mode's round trip
  // leaves as they were.
  async function markdown() {
    await toggleTextMode(true);
    const text = await driver.execute("return document.querySelector('.md-editor__textarea').value");
    await toggleTextMode(false);
    const [document, blocks] = await Promise.all([probe('storeDocument'), probe('storeMarkdown')]);
    if (document !== text) throw new Error(`the text mode shows ${JSON.stringify(text)}, the document is ${JSON.stringify(document)}`);
    return blocks;
  }

  return {
    run,
    settle,
    keys,
    clipboard,
    clipboardText,
    probe,
    markdown,
    // With the focus gone: each row's markup, the text read through the text
    // mode, and the rows of the fresh editor the text mode's return mounts.
    async rowsShownAndFresh() {
      await driver.execute("document.querySelector('.titlebar button').focus()");
      await settle();
      const shown = await rowsShown();
      const text = await markdown();
      return { markdown: text, shown, fresh: await rowsShown() };
    },
    async seed(markdown) {
      await toggleTextMode(true);
      await driver.execute(
        `const area = document.querySelector('.md-editor__textarea');
         Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(area, arguments[0]);
         area.dispatchEvent(new Event('input', { bubbles: true }));`,
        [markdown],
      );
      await toggleTextMode(false);
      await settle();
    },
  };
}

const pause = (ms) => new Promise((r) => setTimeout(r, ms));

/**
 * The session engine in the real window; the probe is injected into the shipped page.
 * `file`: the document open in the window, which after every step must hold the
 * document's markdown (a save that failed fails the step).
 */
export async function windowEngine(driver, file = null) {
  const steps = windowSteps(driver);
  const script = await probeScript();
  const inject = () => driver.execute(`${script}\nwindow.__sessionProbe = __sessionProbe;`);
  await inject();
  const markdown = () => steps.probe('storeMarkdown');
  const repeat = async (key, target) => {
    let now = await markdown();
    for (let i = 0; i < 150 && now !== target; i++) {
      await steps.keys(chord(key));
      await steps.settle();
      now = await markdown();
    }
    return now;
  };
  const readAndWritten = (md) => steps.probe('readAndWritten', md);
  // The autosave follows an edit within a moment; the file is compared as it reads back.
  const onDisk = async (snap) => {
    if (!file) return snap;
    const want = await readAndWritten(snap.markdown);
    let text = '';
    for (let i = 0; i < 40; i++) {
      text = readFileSync(file, 'utf8');
      if (text === snap.markdown || (await readAndWritten(text)) === want) return snap;
      await pause(100);
    }
    const status = await driver.execute("return document.querySelector('.statusbar__status')?.textContent ?? ''");
    const problem = `the file holds ${JSON.stringify(text)}, the document ${JSON.stringify(snap.markdown)}${status ? ` (the status bar says "${status}")` : ''}`;
    return { ...snap, problems: [...snap.problems, problem] };
  };
  // A page that lost the probe was loaded anew under the session.
  const snapshot = async () => {
    if (await driver.execute('return !window.__sessionProbe')) {
      await inject();
      return { ...(await steps.probe('snapshot')), problems: ['the page was loaded anew'] };
    }
    return onDisk(await steps.probe('snapshot'));
  };
  const panelShown = () => driver.execute("const t = document.querySelector('.terminal'); return !!t && !t.classList.contains('terminal--hidden')");
  const terminalText = () => driver.execute("return document.querySelector('.terminal .xterm-rows')?.innerText ?? ''");
  return {
    // Opens or closes the terminal panel; a panel opened runs one command in its shell.
    async panel(open) {
      if ((await panelShown()) === open) return;
      await steps.keys(chord('Control+`'));
      await driver.waitFor(async () => (await panelShown()) === open, open ? 'the terminal panel' : 'the panel closed');
      if (!open) return;
      const textarea = await driver.waitFor(() => driver.execute("return document.querySelector('.terminal .xterm-helper-textarea')"), 'the terminal');
      const mark = `panel-${Date.now() % 1000}`;
      // Ctrl+U first: keys an earlier session typed into the shell are not part of the command.
      await driver.waitFor(() => driver.execute("return document.activeElement?.classList.contains('xterm-helper-textarea')"), 'the terminal focused');
      await steps.keys(chord('Control+KeyU'));
      await driver.request('POST', `/session/${driver.session}/element/${Object.values(textarea)[0]}/value`, { text: `echo ${mark}-$((1+1))\uE007` });
      await driver.waitFor(async () => (await terminalText()).includes(`${mark}-2`), 'the command run in the panel');
    },
    // The clipboard starts the same for every session, so a seed replays alike.
    async load(md) {
      if (await driver.execute('return !window.__sessionProbe')) await inject();
      await steps.clipboard('clip');
      await driver.execute('document.activeElement?.blur(); window.getSelection()?.removeAllRanges();');
      await steps.seed(md);
    },
    snapshot,
    run: steps.run,
    clipboard: steps.clipboardText,
    readAndWritten,
    shownLine: (md) => steps.probe('shownLine', md),
    undoAll: (first) => repeat('Control+KeyZ', first),
    redoAll: (last) => repeat('Control+KeyY', last),
  };
}
