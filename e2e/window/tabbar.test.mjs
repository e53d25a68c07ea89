// The tab bar with more tabs than fit, and file names holding bidirectional
// and other control characters, in the real window.
import assert from 'node:assert/strict';
import { existsSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { Driver, isolatedEnv } from './webdriver.mjs';

const bin = process.env.ORADEL_BIN;
// Names whose controls would reorder, hide or split what is shown, and how they show.
const TRICKS = [
  ['invoice\u202Egnp.md', 'invoice<U+202E>gnp.md'],
  ['esc\u001B[8mhidden.md', 'esc<U+001B>[8mhidden.md'],
  ['bell\u0007del\u007F.md', 'bell<U+0007>del<U+007F>.md'],
  ['c1\u009B2Jnel\u0085.md', 'c1<U+009B>2Jnel<U+0085>.md'],
  ['two\nlines\r.md', 'two<U+000A>lines<U+000D>.md'],
];

describe('the tab bar in the real window', { skip: !bin || !existsSync(bin) ? 'no program' : false }, () => {
  let home;
  let driver;
  let paths;

  before(async () => {
    home = isolatedEnv();
    paths = Array.from({ length: 24 }, (_, i) => path.join(home.root, `a-rather-long-document-name-${i}.md`));
    for (const [name] of TRICKS) paths.push(path.join(home.root, name));
    for (const p of paths) writeFileSync(p, `# ${path.basename(p)}\n`);
    driver = await Driver.start(home.env);
    await driver.newSession(bin, ['--automation', paths[24]]);
    await driver.waitFor(() => driver.execute("return document.querySelectorAll('.tabbar__tab').length === 1"), 'the first tab');
    // The page stores its tabs after each change; once it has stored the first
    // one nothing is left to write over the list set below.
    await driver.waitFor(
      () => driver.execute("return (localStorage.getItem('openTabs') ?? '').includes(arguments[0])", [paths[24]]),
      'the first tab stored',
    );
    // The stored tabs come back at start, the active one opened.
    await driver.execute(
      `localStorage.setItem('openTabs', JSON.stringify(arguments[0].map((p) => ({ path: p, kind: 'md' }))));
       localStorage.setItem('activeTabIdx', '24');
       setTimeout(() => location.reload(), 0);`,
      [paths],
    );
    // While the page reloads a script may meet the old page's unload: that is "not yet".
    const allTabs = () =>
      driver.execute('return document.querySelectorAll(".tabbar__tab").length === arguments[0]', [paths.length]).catch(() => false);
    await driver.waitFor(allTabs, 'all tabs');
  });

  after(async () => {
    await driver?.stop();
    home?.cleanup();
  });

  const geometry = () =>
    driver.execute(`
      const bar = document.querySelector('.tabbar');
      const box = (el) => { const r = el.getBoundingClientRect(); return { left: r.left, right: r.right, top: r.top, bottom: r.bottom }; };
      return { bar: box(bar), scrollLeft: bar.scrollLeft, overflows: bar.scrollWidth > bar.clientWidth,
        tabs: [...bar.querySelectorAll('.tabbar__tab')].map((t) => ({ ...box(t), title: t.title, active: t.classList.contains('tabbar__tab--active'),
          close: box(t.querySelector('.tabbar__close')) })) };`);

  async function pressAt(x, y) {
    const at = { type: 'pointerMove', origin: 'viewport', x: Math.round(x), y: Math.round(y) };
    await driver.request('POST', `/session/${driver.session}/actions`, {
      actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' },
        actions: [at, { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }] }],
    });
    await driver.request('DELETE', `/session/${driver.session}/actions`);
  }

  const inside = (tab, bar) => tab.left >= bar.left - 0.5 && tab.right <= bar.right + 0.5;

  it('keeps the active tab in view and every tab clickable down to its lower edge', async () => {
    const start = await geometry();
    assert.ok(start.overflows, 'more tabs than fit');
    const active = start.tabs.findIndex((t) => t.active);
    assert.equal(active, 24);
    assert.ok(inside(start.tabs[24], start.bar), 'the active tab is scrolled into view');

    // The close button of a visible tab, pressed 2 px above its lower edge.
    const target = start.tabs.findLastIndex((t, i) => i < 24 && inside(t, start.bar));
    const closing = start.tabs[target];
    await pressAt((closing.close.left + closing.close.right) / 2, closing.close.bottom - 2);
    await driver.waitFor(async () => (await geometry()).tabs.length === paths.length - 1, 'the tab closed');
    assert.ok(!(await geometry()).tabs.some((t) => t.title === closing.title));

    // The body of another one, at the same height: it becomes the active tab.
    const now = await geometry();
    const other = now.tabs.findLastIndex((t, i) => i < 22 && inside(t, now.bar));
    await pressAt(now.tabs[other].left + 12, now.tabs[other].bottom - 2);
    await driver.waitFor(async () => (await geometry()).tabs[other].active, 'the pressed tab active');
  });

  it('scrolls sideways with the wheel', async () => {
    const before = await geometry();
    assert.ok(before.scrollLeft > 0);
    const y = Math.round((before.bar.top + before.bar.bottom) / 2);
    await driver.request('POST', `/session/${driver.session}/actions`, {
      actions: [{ type: 'wheel', id: 'wheel', actions: [{ type: 'scroll', origin: 'viewport', x: 300, y, deltaX: 0, deltaY: -400 }] }],
    });
    await driver.waitFor(async () => (await geometry()).scrollLeft < before.scrollLeft, 'the bar scrolled left');
  });

  it('shows each control of a name as a visible mark, the name isolated, in tab, sidebar, title and status bar', async () => {
    for (const [name, shownAs] of TRICKS) {
      const shown = await driver.execute(
        `const [folder, shownAs] = arguments;
        const tab = [...document.querySelectorAll('.tabbar__tab')].find((t) => t.title === folder + '/' + shownAs);
        const title = tab?.querySelector('.tabbar__title');
        const entry = [...document.querySelectorAll('.sidebar__name')].find((e) => e.closest('[title]')?.title === tab?.title);
        return { tab: title?.textContent ?? null, tabDir: title?.dir ?? null, tooltip: tab?.title.split('/').pop() ?? null,
          sidebar: entry?.textContent ?? null, sidebarDir: entry?.dir ?? null };`,
        [home.root, shownAs],
      );
      assert.deepEqual(
        shown,
        { tab: shownAs, tabDir: 'auto', tooltip: shownAs, sidebar: shownAs, sidebarDir: 'auto' },
        JSON.stringify(name),
      );
      // Its tab active: the title field, the title bar and the status bar show it so too.
      await driver.execute(
        '[...document.querySelectorAll(".tabbar__tab")].find((t) => t.title.endsWith(arguments[0])).click()',
        [shownAs],
      );
      const stem = shownAs.replace(/\.md$/, '');
      await driver.waitFor(
        () => driver.execute("return document.querySelector('.document-title').value === arguments[0]", [stem]),
        `the title field of ${JSON.stringify(name)}`,
      );
      const bars = await driver.execute(`const n = document.querySelector('.titlebar__name');
        return [n.textContent, n.dir, document.querySelector('.document-title').dir,
          document.querySelector('.statusbar__path').textContent.split('/').pop()];`);
      assert.deepEqual(bars, [shownAs, 'auto', 'auto', shownAs], JSON.stringify(name));
    }
  });
});
