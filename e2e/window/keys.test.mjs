// The typing sessions of the Chromium key table in the real WebKitGTK window,
// with real key events through WebDriver's actions. Each document is seeded and
// read back through the markdown text mode, as a user would.
import assert from 'node:assert/strict';
import { existsSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { KEY_CASES } from '../page/editor/keyCases.mjs';
import { dragPoints, rowsMarkup } from '../page/editor/keyProbes.mjs';
import { Driver, isolatedEnv } from './webdriver.mjs';

const bin = process.env.ORADEL_BIN;

const KEY = {
  Enter: '\uE007', Backspace: '\uE003', Delete: '\uE017', Tab: '\uE004', Home: '\uE011', End: '\uE010',
  ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015',
  Shift: '\uE008', Control: '\uE009',
};
const tap = (value) => [{ type: 'keyDown', value }, { type: 'keyUp', value }];

// 'Control+KeyZ' or 'Shift+Tab' as key actions, modifiers held around the key.
function chord(spec) {
  const parts = spec.split('+');
  const key = parts.pop();
  const value = KEY[key] ?? (key.startsWith('Key') ? key.slice(3).toLowerCase() : key);
  const mods = parts.map((m) => KEY[m]);
  return [...mods.map((m) => ({ type: 'keyDown', value: m })), ...tap(value), ...mods.reverse().map((m) => ({ type: 'keyUp', value: m }))];
}

describe('typing sessions in the real window', { skip: !bin || !existsSync(bin) ? `no program at ${bin}` : false }, () => {
  let home;
  let driver;

  const actions = async (list) => {
    await driver.request('POST', `/session/${driver.session}/actions`, { actions: [{ type: 'key', id: 'kb', actions: list }] });
    await driver.request('DELETE', `/session/${driver.session}/actions`);
  };
  const settle = () =>
    driver.executeAsync('const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done(null)));');
  const inTextMode = () => driver.execute("return !!document.querySelector('.md-editor__textarea')");

  async function toggleTextMode(on) {
    await actions(chord('Control+Shift+KeyM'));
    await driver.waitFor(async () => (await inTextMode()) === on, on ? 'the text mode' : 'the block editor');
    if (!on) await driver.waitFor(() => driver.execute("return !!document.querySelector('.editor [data-block-id]')"), 'the blocks');
  }

  async function seed(markdown) {
    await toggleTextMode(true);
    await driver.execute(
      `const area = document.querySelector('.md-editor__textarea');
       Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(area, arguments[0]);
       area.dispatchEvent(new Event('input', { bubbles: true }));`,
      [markdown],
    );
    await toggleTextMode(false);
    await settle();
  }

  async function markdown() {
    await toggleTextMode(true);
    const text = await driver.execute("return document.querySelector('.md-editor__textarea').value");
    await toggleTextMode(false);
    return text;
  }

  const mouse = (list) =>
    driver.request('POST', `/session/${driver.session}/actions`, {
      actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: list }],
    }).then(() => driver.request('DELETE', `/session/${driver.session}/actions`));
  const move = (p, duration = 0) => ({ type: 'pointerMove', x: p.x, y: p.y, origin: 'viewport', duration });
  const press = [{ type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }];
  // The centre of the first element matching css, hovered first so that hover-only controls show.
  const centre = (css) =>
    driver.execute(`const b = document.querySelector(arguments[0]).getBoundingClientRect();
      return { x: Math.round(b.left + b.width / 2), y: Math.round(b.top + b.height / 2) };`, [css]);
  const rowsShown = () =>
    driver.execute(`document.querySelectorAll('[data-under-test]').forEach((e) => e.removeAttribute('data-under-test'));
      return (${rowsMarkup})()`);

  async function clickMarked(script, args) {
    await driver.execute(`document.querySelectorAll('[data-under-test]').forEach((e) => e.removeAttribute('data-under-test'));
      const el = (${script})(...arguments); el.setAttribute('data-under-test', '');`, args);
    await driver.click('[data-under-test]');
  }

  async function run(steps) {
    for (const step of steps) {
      if (step.at) {
        const [row, where, right = 0] = step.at;
        await clickMarked(
          "(n) => { const r = document.querySelectorAll('.editor [data-block-id]')[n]; return r.querySelector('.block__text') ?? r.querySelector('.block'); }",
          [row],
        );
        await actions([...tap(where === 'start' ? KEY.Home : KEY.End), ...Array.from({ length: right }, () => tap(KEY.ArrowRight)).flat()]);
      } else if (step.cell) {
        await clickMarked('(css) => document.querySelector(".editor " + css)', [step.cell]);
        await actions(tap(KEY.End));
      } else if (step.type !== undefined) {
        await actions([...step.type].flatMap(tap));
      } else if (step.press) {
        await actions(chord(step.press));
      } else if (step.select) {
        await actions([{ type: 'keyDown', value: KEY.Shift }, ...Array.from({ length: step.select }, () => tap(KEY.ArrowRight)).flat(), { type: 'keyUp', value: KEY.Shift }]);
      } else if (step.wait) {
        await new Promise((r) => setTimeout(r, step.wait));
      } else if (step.outside) {
        await driver.execute("document.querySelector('.titlebar button').focus()");
      } else if (step.paste !== undefined) {
        // The system clipboard, through the window's own clipboard command.
        await driver.executeAsync(
          `const done = arguments[arguments.length - 1];
           window.__ORADEL__.invoke('plugin:clipboard-manager|write_text', { text: arguments[0] }).then(() => done(null), (e) => done(String(e)));`,
          [step.paste],
        );
        await actions(chord('Control+KeyV'));
      } else if (step.drag) {
        const { from, to } = await driver.execute(`return (${dragPoints})(...arguments)`, step.drag);
        await mouse([move(from), { type: 'pointerDown', button: 0 }, move(to, 100), { type: 'pointerUp', button: 0 }]);
      } else if (step.turnInto) {
        const [row, type] = step.turnInto;
        const rowCss = `.editor [data-block-id="${await driver.execute("return document.querySelectorAll('.editor [data-block-id]')[arguments[0]].getAttribute('data-block-id')", [row])}"]`;
        await mouse([move(await centre(rowCss))]);
        await mouse([move(await centre(`${rowCss} .block-row__btn--grip`)), ...press]);
        await driver.waitFor(() => driver.execute("return !!document.querySelector('.block-menu__item--has-submenu')"), 'the grip menu');
        await mouse([move(await centre('.block-menu__item--has-submenu'))]);
        await driver.waitFor(() => driver.execute("return !!document.querySelector('.block-menu--submenu')"), 'the submenu');
        await mouse([move(await centre(`.block-menu--submenu [data-type="${type}"]`)), ...press]);
      }
      await settle();
    }
  }

  before(async () => {
    home = isolatedEnv();
    const file = path.join(home.root, 'keys.md');
    writeFileSync(file, 'start\n');
    driver = await Driver.start(home.env);
    await driver.newSession(bin, ['--automation', file]);
    await driver.waitFor(() => driver.execute("return !!document.querySelector('.editor [data-block-id]')"), 'the editor');
  });

  after(async () => {
    await driver?.stop();
    home?.cleanup();
  });

  for (const c of KEY_CASES) {
    it(c.name, async () => {
      await seed(c.seed);
      await run(c.steps);
      // With the focus gone, every row must show what the fresh editor of the text mode's return shows.
      await driver.execute("document.querySelector('.titlebar button').focus()");
      await settle();
      const shown = await rowsShown();
      assert.equal(await markdown(), c.md);
      assert.deepEqual(shown, await rowsShown(), 'the rows as a fresh render shows them');
      if (c.clip !== undefined) {
        const clip = await driver.executeAsync(
          `const done = arguments[arguments.length - 1];
           window.__ORADEL__.invoke('plugin:clipboard-manager|read_text', {}).then(done, (e) => done('error: ' + e));`,
        );
        assert.equal(clip, c.clip);
      }
      if (c.then) {
        await run(c.then);
        assert.equal(await markdown(), c.md2);
      }
    });
  }
});
