// The steps of the typing table and of generated sessions, as real mouse and
// key events in Chromium (playwright-core) on the editor harness.
import { rowsMarkup } from '../keyProbes.mjs';

// Two frames: deferred caret placements and the store's re-render have run.
export const settle = (page) => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));

const probe = (page, name, ...args) => page.evaluate(([n, a]) => window.__sessionProbe[n](...a), [name, args]);

async function clickCentre(page, css, nth = 0) {
  const p = await probe(page, 'centreOf', css, nth);
  if (!p) throw new Error(`nothing to click at ${css}`);
  await page.mouse.move(p.x, p.y);
  await page.mouse.click(p.x, p.y);
}

// The row's text element: its ".block__text", else its block element.
async function clickText(page, row) {
  const rowEl = page.locator(`[data-block-id] >> nth=${row}`);
  const text = rowEl.locator('.block__text');
  await ((await text.count()) > 0 ? text.first() : rowEl.locator('.block').first()).click();
}

async function point(page, [row, unit]) {
  const p = await probe(page, 'pointAt', row, unit);
  if (!p) throw new Error(`no row ${row} on screen`);
  return p;
}

// A drag inside one row written as [row, from, to]; the grip menu's Turn into as turnInto: [row, type].
export function plainStep(step) {
  if (step.drag && typeof step.drag[0] === 'number') {
    const [row, from, to] = step.drag;
    return { drag: [[row, from], [row, to]] };
  }
  if (step.turnInto) return { menu: ['grip', step.turnInto[0], step.turnInto[1]] };
  return step;
}

export async function runStep(page, given) {
  const step = plainStep(given);
  const { keyboard, mouse } = page;
  if (step.at) {
    const [row, where, right = 0] = step.at;
    await clickText(page, row);
    await keyboard.press(where === 'start' ? 'Home' : 'End');
    for (let i = 0; i < right; i++) await keyboard.press('ArrowRight');
  } else if (step.cell) {
    await page.locator(step.cell).first().click();
    await keyboard.press('End');
  } else if (step.click) {
    const p = await point(page, step.click);
    await mouse.click(p.x, p.y);
  } else if (step.dblclick) {
    const p = await point(page, step.dblclick);
    await mouse.dblclick(p.x, p.y);
  } else if (step.drag) {
    const a = await point(page, step.drag[0]);
    const b = await point(page, step.drag[1]);
    // Placing the far end may have scrolled the near one.
    Object.assign(a, await point(page, step.drag[0]));
    await mouse.move(a.x, a.y);
    await mouse.down();
    await mouse.move(a.x + 2, a.y, { steps: 2 });
    await mouse.move(b.x, b.y, { steps: 6 });
    await mouse.up();
  } else if (step.menu) {
    const [kind, row, type] = step.menu;
    const p = await point(page, [row, 0]);
    await mouse.move(p.x, p.y);
    await clickCentre(page, `.editor .block-row__btn--${kind}`, row);
    await clickCentre(page, '.block-menu__item--has-submenu');
    const choice = `.block-menu--submenu [data-type="${type}"]`;
    await page.waitForSelector(choice);
    await clickCentre(page, choice);
  } else if (step.type !== undefined) {
    if (step.home) await keyboard.press('Home');
    await keyboard.type(step.type);
  } else if (step.press) {
    await keyboard.press(step.press);
    // A Tab past the page's first or last field takes the focus out of the page, as a browser
    // does; the clipboard steps need a focused page, so the focus comes back to it.
    if (step.press.endsWith('Tab') && !(await page.evaluate(() => document.hasFocus()))) {
      await page.locator('#outside').focus();
    }
  } else if (step.select) {
    for (let i = 0; i < step.select; i++) await keyboard.press('Shift+ArrowRight');
  } else if (step.wait) {
    await page.waitForTimeout(step.wait);
  } else if (step.outside) {
    await page.locator('#outside').focus();
  } else if (step.paste !== undefined) {
    await page.evaluate((text) => navigator.clipboard.writeText(text), step.paste);
    await keyboard.press('Control+KeyV');
  }
  await settle(page);
}

export const clipboardText = (page) => page.evaluate(() => navigator.clipboard.readText());

// With the focus gone: each row's markup, and the same for a fresh editor on the same blocks.
export async function rowsShownAndFresh(page) {
  await page.locator('#outside').focus();
  await settle(page);
  const read = () => page.evaluate(`(${rowsMarkup})()`);
  const shown = await read();
  await page.evaluate(() => {
    // The same blocks under new ids: every row is mounted anew.
    const renew = (list) => list.map((b) => ({ ...b, id: `${b.id}~`, ...(b.children ? { children: renew(b.children) } : {}) }));
    window.ed.api().replaceAll(renew(window.ed.api().blocks));
    window.ed.flushRendering();
  });
  await settle(page);
  return { shown, fresh: await read() };
}

/** The session engine on a harness page that has the probe injected. */
export function chromiumEngine(page) {
  const markdown = () => page.evaluate(() => window.ed.markdown());
  const repeat = async (key, target) => {
    let now = await markdown();
    for (let i = 0; i < 150 && now !== target; i++) {
      await page.keyboard.press(key);
      await settle(page);
      now = await markdown();
    }
    return now;
  };
  return {
    // The clipboard starts the same for every session, so a seed replays alike.
    async load(md) {
      await page.evaluate(() => navigator.clipboard.writeText('clip'));
      await page.evaluate((text) => {
        document.activeElement?.blur();
        window.getSelection()?.removeAllRanges();
        window.ed.load(text);
      }, md);
      await settle(page);
      await page.evaluate(() => window.ed.flushRendering());
    },
    snapshot: () => probe(page, 'snapshot'),
    run: (step) => runStep(page, step),
    clipboard: () => clipboardText(page),
    readAndWritten: (md) => probe(page, 'readAndWritten', md),
    shownLine: (md) => probe(page, 'shownLine', md),
    // With the focus outside the editor, so undo reaches the store through the frame's shortcuts.
    async undoAll(first) {
      await page.locator('#outside').focus();
      return repeat('Control+KeyZ', first);
    },
    async redoAll(last) {
      return repeat('Control+KeyY', last);
    },
  };
}
