// Menus and images in the real window: the grip menu stands above a
// selection's popup, the Turn into submenu stays inside an
// 800-pixel window, a table's menu cannot empty it, a deleted image leaves its
// block at once, and an image moved out of a toggle's title leaves the toggle
// with its children, a text drag takes nothing away, and Backspace or Delete
// beside an image asks before it takes the image whole.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync, writeFileSync, mkdirSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { Driver, isolatedEnv } from './webdriver.mjs';
import { elementRef } from './elements.mjs';

const bin = process.env.ORADEL_BIN;
const tool = (name) => (process.env.ORADEL_BUILD ? path.join(process.env.ORADEL_BUILD, name) : '');
const pressKeys = tool('oradel_press_keys');
const dragPointer = tool('oradel_drag_pointer');
const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=', 'base64');
const LINES = Array.from({ length: 30 }, (_, i) => `line ${i}`).join('\n\n');
const TABLE = '| a | b |\n| :--- | :--- |\n| c | d |';

async function pointer(driver, actions) {
  await driver.request('POST', `/session/${driver.session}/actions`, {
    actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }],
  });
  await driver.request('DELETE', `/session/${driver.session}/actions`);
}
const hover = async (driver, css) => pointer(driver, [{ type: 'pointerMove', origin: await elementRef(driver, css), x: 0, y: 0 }]);
const keys = async (driver, ...values) => {
  const actions = values.flatMap((value) => [{ type: 'keyDown', value }, { type: 'keyUp', value }]);
  await driver.request('POST', `/session/${driver.session}/actions`, { actions: [{ type: 'key', id: 'kb', actions }] });
  await driver.request('DELETE', `/session/${driver.session}/actions`);
};

describe('menus and drags in the real window', { skip: [bin, pressKeys, dragPointer].find((p) => !p || !existsSync(p)) ? 'no program or no input tools built' : false }, () => {
  let home;
  let driver;
  const file = (name) => path.join(home.root, name);

  before(async () => {
    home = isolatedEnv();
    mkdirSync(file('attachments'));
    for (const name of ['a.png', 'b.png', 'c.png']) writeFileSync(file(`attachments/${name}`), PNG);
    writeFileSync(file('menus.md'), `${TABLE}\n\n${LINES}`);
    writeFileSync(
      file('images.md'),
      'x <img src="attachments/a.png" width="60"> <img src="attachments/b.png" width="60"> y\n\n<details open>\n<summary><img src="attachments/c.png" width="60"></summary>\n\nchild\n\n</details>\n\nend',
    );
    driver = await Driver.start(home.env);
    await driver.newSession(bin, ['--automation', file('menus.md')]);
    await driver.request('POST', `/session/${driver.session}/window/rect`, { width: 1000, height: 800 });
    // The rows on screen; the rest are built as they come near it.
    await driver.waitFor(async () => (await driver.execute("return document.querySelectorAll('.editor .block').length")) > 10, 'the blocks');
  });

  after(async () => {
    await driver?.stop();
    home?.cleanup();
  });

  const rowSelector = (n) => `.editor__inner > .block-row:nth-child(${n + 2})`;

  it('the grip menu of a table offers only Delete block, just below its grip', async () => {
    await hover(driver, `${rowSelector(0)} .block`);
    await driver.click(`${rowSelector(0)} .block-row__btn--grip`);
    await driver.waitFor(async () => driver.execute("return document.querySelector('.block-menu') !== null"), 'the grip menu');
    assert.deepEqual(await driver.execute(`return [...document.querySelectorAll('.block-menu [role="menuitem"]')].map((e) => e.textContent)`), ['Delete block']);
    // The menu stands at window coordinates, whatever box around the document contains its layout.
    const [grip, menu] = await driver.execute(`return [arguments[0], '.block-menu'].map((css) => {
      const r = document.querySelector(css).getBoundingClientRect();
      return { top: r.top, bottom: r.bottom, left: r.left };
    });`, [`${rowSelector(0)} .block-row__btn--grip`]);
    assert.ok(menu.top >= grip.top && menu.top <= grip.bottom + 40 && Math.abs(menu.left - grip.left) <= 60, `menu ${JSON.stringify(menu)}, grip ${JSON.stringify(grip)}`);
    await keys(driver, '\uE00C');
    assert.equal(await driver.execute("return document.querySelector('.block-menu')"), null);
  });

  it('the Turn into submenu of a row at the bottom of an 800-pixel window stays inside it', async () => {
    const last = '.editor__inner > .block-row:last-child';
    await driver.waitFor(
      () =>
        driver.execute(`const inner = document.querySelector('.editor__inner');
          let s = inner.parentElement;
          while (!/(auto|scroll)/.test(getComputedStyle(s).overflowY)) s = s.parentElement;
          s.scrollTop = s.scrollHeight;
          return inner.lastElementChild.textContent === 'line 29';`),
      'the last row built',
    );
    await driver.execute('document.querySelector(arguments[0]).scrollIntoView({ block: "end" })', [last]);
    await hover(driver, `${last} .block`);
    await driver.click(`${last} .block-row__btn--add`);
    await hover(driver, '.block-menu__item--has-submenu');
    await driver.waitFor(async () => driver.execute("return document.querySelector('.block-menu--submenu') !== null"), 'the submenu');
    const boxes = await driver.execute(`const box = (el) => { const r = el.getBoundingClientRect(); return [r.top, r.bottom, r.left, r.right]; };
      return { height: innerHeight, width: innerWidth, menu: box(document.querySelector('.block-menu')), sub: box(document.querySelector('.block-menu--submenu')) };`);
    assert.ok(boxes.height <= 800, `the window is ${boxes.height} px high`);
    for (const what of ['menu', 'sub']) {
      const [top, bottom, left, right] = boxes[what];
      assert.ok(top >= 0 && bottom <= boxes.height && left >= 0 && right <= boxes.width, `${what} at ${boxes[what]} in ${boxes.width}x${boxes.height}`);
    }
    await keys(driver, '\uE00C', '\uE00C');
  });

  it('the grip menu opened under a selection\'s popup stands above it', async () => {
    await driver.execute('document.querySelector(arguments[0]).scrollIntoView({ block: "center" })', [rowSelector(4)]);
    await driver.request('POST', `/session/${driver.session}/actions`, {
      actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: [
        { type: 'pointerMove', origin: await elementRef(driver, `${rowSelector(4)} .block`), x: 0, y: 0 },
        { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }, { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 },
      ] }],
    });
    await driver.request('DELETE', `/session/${driver.session}/actions`);
    await driver.waitFor(async () => driver.execute("return document.querySelector('.selection-popup') !== null"), 'the selection popup');
    await hover(driver, `${rowSelector(2)} .block`);
    await driver.click(`${rowSelector(2)} .block-row__btn--grip`);
    await driver.waitFor(async () => driver.execute("return document.querySelector('.block-menu') !== null"), 'the grip menu');
    const over = await driver.execute(`const menu = document.querySelector('.block-menu').getBoundingClientRect();
      const pop = document.querySelector('.selection-popup')?.getBoundingClientRect();
      const crossing = !!pop && pop.left < menu.right && menu.left < pop.right && pop.top < menu.bottom && menu.top < pop.bottom;
      const x = pop ? Math.max(menu.left, pop.left) + 2 : 0, y = pop ? Math.max(menu.top, pop.top) + 2 : 0;
      return { crossing, onTop: crossing && !!document.elementFromPoint(x, y)?.closest('.block-menu') };`);
    assert.ok(over.crossing, 'the menu and the popup do not cross here');
    assert.ok(over.onTop, 'the selection popup lies over the grip menu');
    await keys(driver, '\uE00C');
  });

  it('a deleted image leaves its block at once; the next Delete takes the image still shown', async () => {
    await driver.request('DELETE', `/session/${driver.session}`);
    await driver.newSession(bin, ['--automation', file('images.md')]);
    await driver.waitFor(async () => (await driver.execute("return document.querySelectorAll('.editor .block img').length")) === 3, 'the images');
    const shown = () => driver.execute("return [...document.querySelectorAll('.editor p.block img')].map((i) => decodeURIComponent(i.src).split('/').pop())");
    // Delete, and the question answered with "Delete", beside the focused Cancel.
    const deleteClicked = async () => {
      await driver.click('.editor p.block img');
      await keys(driver, '\uE017');
      const answered = spawnSync(pressKeys, [String(driver.programPid()), '--dialog', 'Tab', 'Return'], { env: home.env, encoding: 'utf8' });
      assert.equal(answered.status, 0, answered.stderr);
    };
    await deleteClicked();
    await driver.waitFor(() => !existsSync(file('attachments/a.png')), 'a.png removed');
    assert.deepEqual(await shown(), ['b.png']);
    assert.ok(existsSync(file('attachments/b.png')));
    await deleteClicked();
    await driver.waitFor(() => !existsSync(file('attachments/b.png')), 'b.png removed');
    assert.deepEqual(await shown(), []);
  });

  it("the only image dragged out of a toggle's title leaves the toggle and its child", async () => {
    await driver.execute(`const img = document.querySelector('.block__toggle-title img');
      const dt = new DataTransfer();
      img.dispatchEvent(new DragEvent('dragstart', { dataTransfer: dt, bubbles: true, cancelable: true }));
      const rows = document.querySelectorAll('.editor__inner > .block-row');
      const r = rows[rows.length - 1].getBoundingClientRect();
      const init = { dataTransfer: dt, clientX: r.left + 40, clientY: r.bottom - 2, bubbles: true, cancelable: true };
      const el = document.elementFromPoint(init.clientX, init.clientY);
      el.dispatchEvent(new DragEvent('dragover', init));
      el.dispatchEvent(new DragEvent('drop', init));`);
    await driver.waitFor(
      () => readFileSync(file('images.md'), 'utf8') === 'x   y\n\n<details open>\n<summary></summary>\n\nchild\n\n</details>\n\nend\n\n<img src="attachments/c.png" width="60">',
      `the saved file, now ${JSON.stringify(readFileSync(file('images.md'), 'utf8'))}`,
    );
  });

  it('a text dragged from an edited block into another one stays where it was', async () => {
    const blocks = "return [...document.querySelectorAll('.editor p.block')].map((b) => b.textContent)";
    await driver.execute("[...document.querySelectorAll('.editor p.block')].find((b) => b.textContent === 'end').id = 'drag-from'");
    await driver.click('#drag-from');
    await keys(driver, '\uE010', '!');
    const before = await driver.execute(blocks);
    const at = await driver.execute(`const el = document.getElementById('drag-from');
      const t = el.firstChild;
      getSelection().setBaseAndExtent(t, 1, t, 3);
      const r = getSelection().getRangeAt(0).getBoundingClientRect();
      const to = document.querySelector('.editor p.block').getBoundingClientRect();
      window.dragSeen = [];
      for (const type of ['drop', 'dragend']) document.addEventListener(type, (e) => window.dragSeen.push(e.type), true);
      return [r.left + r.width / 2, r.top + r.height / 2, to.right - 3, to.top + to.height / 2].map(Math.round);`);
    const dragged = spawnSync(dragPointer, [String(driver.programPid()), ...at.map(String)], { env: home.env, encoding: 'utf8' });
    assert.equal(dragged.status, 0, dragged.stderr);
    await driver.waitFor(async () => (await driver.execute('return window.dragSeen')).includes('dragend'), 'the end of the drag');
    assert.deepEqual(await driver.execute(blocks), before);
    assert.ok(before.includes('end!'), before);
  });

  it('Backspace right after an image and Delete right before one ask, then take the image whole', async () => {
    for (const name of ['d.png', 'e.png']) writeFileSync(file(`attachments/${name}`), PNG);
    writeFileSync(file('beside.md'), 'pic ![](attachments/d.png) after\n\nnext ![](attachments/e.png) end\n');
    await driver.request('DELETE', `/session/${driver.session}`);
    await driver.newSession(bin, ['--automation', file('beside.md')]);
    await driver.waitFor(async () => (await driver.execute("return document.querySelectorAll('.editor p.block img').length")) === 2, 'the images');
    // [row, caret after the paragraph's child, key, the file afterwards, the file removed]
    const steps = [
      [0, 2, '\uE003', 'pic  after\n\nnext ![](attachments/e.png) end\n', 'd.png'],
      [1, 1, '\uE017', 'pic  after\n\nnext  end\n', 'e.png'],
    ];
    for (const [row, child, key, md, removed] of steps) {
      await driver.execute(`const el = document.querySelectorAll('.editor p.block')[${row}];
        el.focus();
        window.getSelection().collapse(el, ${child});`);
      await keys(driver, key);
      // The question answered with "Delete", beside the focused Cancel.
      const answered = spawnSync(pressKeys, [String(driver.programPid()), '--dialog', 'Tab', 'Return'], { env: home.env, encoding: 'utf8' });
      assert.equal(answered.status, 0, answered.stderr);
      await driver.waitFor(() => !existsSync(file(`attachments/${removed}`)), `${removed} removed`);
      await driver.waitFor(() => readFileSync(file('beside.md'), 'utf8') === md, `the file ${JSON.stringify(md)}`);
    }
  });
});
