// The block editor in real Chromium: what needs layout, focus, innerText and contenteditable.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { startHarness } from './harness.mjs';

let h;
before(async () => {
  h = await startHarness();
});
after(async () => {
  await h?.close();
});

const contents = (page) => page.evaluate(() => window.ed.api().blocks.map((b) => b.content));
const blockTypes = (page) => page.evaluate(() => window.ed.api().blocks.map((b) => b.type));
const rowOf = (page, i) => page.locator('.editor__inner > .block-row').nth(i);

async function clickEnd(page, locator) {
  const box = await locator.boundingBox();
  await page.mouse.click(box.x + box.width - 1, box.y + box.height / 2);
}

async function blur(page) {
  await page.evaluate(() => document.activeElement?.blur());
}

describe('inline markup survives editing', { timeout: 60_000 }, () => {
  const SEED = 'a **b** [l](u) ![i](x.png)';

  it('typing at the end keeps every marker; the link keeps its index', async () => {
    const page = await h.open(SEED);
    await page.waitForFunction(() => document.querySelector('p.block img')?.complete);
    await clickEnd(page, page.locator('p.block'));
    await page.keyboard.type('x');
    await blur(page);
    assert.deepEqual(await contents(page), ['a **b** [l](u) ![i](x.png)x']);
    assert.equal(await page.locator('p.block strong').textContent(), 'b');
    await page.locator('p.block a').click({ button: 'right' });
    const popover = page.locator('.link-edit .link-edit__input');
    assert.deepEqual(await popover.evaluateAll((inputs) => inputs.map((i) => i.value)), ['l', 'u']);
    assert.equal(await page.evaluate(() => window.__oradelEditorRuntime.ui().openLinkPopover.linkIdx), 0);
    await page.close();
  });

  it('a press alone does not switch; typing inside bold text types into its source', async () => {
    const page = await h.open('one **two** three');
    const strong = page.locator('p.block strong');
    const box = await strong.boundingBox();
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    assert.equal(await strong.count(), 1, 'still rendered after the press');
    await page.keyboard.press('End');
    await page.keyboard.press('Home');
    await page.keyboard.type('>');
    assert.equal(await page.locator('p.block').evaluate((el) => el.textContent), '>one **two** three');
    await blur(page);
    assert.deepEqual(await contents(page), ['>one **two** three']);
    await page.close();
  });

  it('a selection survives the blur, mapped onto the rendered text', async () => {
    const page = await h.open('see **bold** and [link](http://x.org) end');
    await clickEnd(page, page.locator('p.block'));
    await page.keyboard.type('!');
    // Select the source "**bold** and [link](http://x.org)" in the raw element, then blur.
    await page.evaluate(() => {
      const p = document.querySelector('p.block');
      const text = p.firstChild;
      const start = text.data.indexOf('**bold**');
      const end = text.data.indexOf(' end');
      getSelection().setBaseAndExtent(text, start, text, end);
      p.blur();
    });
    assert.equal(await page.evaluate(() => getSelection().toString()), 'bold and link');
    assert.equal(await page.locator('p.block strong').count(), 1);
    assert.equal(await page.evaluate(() => document.activeElement.tagName), 'BODY', 'the focus stays gone');
    await page.close();
  });

  it('leaving for a field renders the block and leaves the field its focus', async () => {
    const page = await h.open('a **b**');
    await page.evaluate(() => document.body.append(Object.assign(document.createElement('input'), { id: 'field' })));
    await clickEnd(page, page.locator('p.block'));
    await page.keyboard.type('c');
    await page.locator('#field').click();
    await page.keyboard.type('typed');
    assert.equal(await page.locator('#field').inputValue(), 'typed');
    assert.equal(await page.locator('p.block strong').count(), 1);
    assert.deepEqual(await contents(page), ['a **b**c']);
    await page.close();
  });

  it('Backspace after a link deletes its last shown character, never a hidden marker', async () => {
    const page = await h.open('go [here](u)');
    await clickEnd(page, page.locator('p.block'));
    await page.keyboard.press('Backspace');
    await blur(page);
    assert.deepEqual(await contents(page), ['go [her](u)']);
    await page.close();
  });

  it('insertText at a caret inside a rendered block counts source offsets', async () => {
    const page = await h.open('**ab** cd');
    // Caret after "ab" in the rendered text: before the closing marker.
    await page.evaluate(() => {
      const strong = document.querySelector('p.block strong');
      document.querySelector('p.block').focus();
      getSelection().collapse(strong.firstChild, 2);
      window.ed.handle().insertText('Z');
    });
    assert.deepEqual(await contents(page), ['**abZ** cd']);
    await page.close();
  });
});

describe('conversions typed as a whole text', { timeout: 60_000 }, () => {
  // A divider holds no caret: a paragraph below it takes the typing that follows.
  for (const [typed, types, selector] of [
    ['---', ['divider', 'p'], 'hr.block--divider'],
    ['```', ['code'], 'pre.block--code'],
    ['# ', ['h1'], 'h1.block'],
  ]) {
    it(`"${typed}" in an empty paragraph gives ${types.join(' and ')}`, async () => {
      const page = await h.open('');
      await page.locator('p.block').click();
      await page.keyboard.type(typed);
      assert.deepEqual(await blockTypes(page), types);
      assert.deepEqual(await contents(page), types.map(() => ''));
      assert.equal(await page.locator(selector).count(), 1);
      await page.close();
    });
  }
});

async function openTurnInto(page, menu) {
  await menu.locator('.block-menu__item--has-submenu').hover();
  return page.locator('.block-menu--submenu');
}

describe('the + and grip menus', { timeout: 60_000 }, () => {
  it('+ on an empty paragraph, Heading 2: the paragraph becomes an h2', async () => {
    const page = await h.open('first\n\n');
    await page.evaluate(() => window.ed.api().insertAfter(window.ed.api().blocks[0].id, 'p'));
    const row = rowOf(page, 1);
    await row.hover();
    await row.locator('.block-row__btn').first().click();
    const sub = await openTurnInto(page, page.locator('.block-menu').first());
    await sub.locator('[data-type="h2"]').click();
    assert.deepEqual(await blockTypes(page), ['p', 'h2']);
    assert.equal(await rowOf(page, 1).locator('h2.block').count(), 1);
    assert.equal(await page.locator('.block-menu').count(), 0);
    await page.close();
  });

  it('+ on text adds a block below and moves the focus there', async () => {
    const page = await h.open('text');
    const row = rowOf(page, 0);
    await row.hover();
    await row.locator('.block-row__btn').first().click();
    const sub = await openTurnInto(page, page.locator('.block-menu').first());
    await sub.locator('[data-type="h2"]').click();
    assert.deepEqual(await blockTypes(page), ['p', 'h2']);
    assert.deepEqual(await contents(page), ['text', '']);
    assert.equal(await page.evaluate(() => document.activeElement?.tagName), 'H2');
    await page.close();
  });

  it('+ on a table adds a block below and keeps the table', async () => {
    const page = await h.open('| a | b |\n|---|---|\n| c | d |\n');
    const row = rowOf(page, 0);
    await row.hover();
    await row.locator('.block-row__btn').first().click();
    const sub = await openTurnInto(page, page.locator('.block-menu').first());
    await sub.locator('[data-type="p"]').click();
    assert.deepEqual(await blockTypes(page), ['table', 'p']);
    assert.deepEqual(await page.evaluate(() => window.ed.api().blocks[0].rows), [['a', 'b'], ['c', 'd']]);
    await page.close();
  });

  it('the grip menu of a table offers no Turn into, so its cells cannot be dropped', async () => {
    const page = await h.open('| a | b |\n|---|---|\n| c | d |\n');
    await rowOf(page, 0).hover();
    await rowOf(page, 0).locator('.block-row__btn--grip').click();
    const menu = page.locator('.block-menu');
    assert.equal(await menu.count(), 1);
    assert.deepEqual(await menu.locator('[role="menuitem"]').allTextContents(), ['Delete block']);
    assert.equal(await menu.locator('.block-menu__sep').count(), 0);
    await page.keyboard.press('Escape');
    assert.deepEqual(await blockTypes(page), ['table']);
    assert.deepEqual(await page.evaluate(() => window.ed.api().blocks[0].rows), [['a', 'b'], ['c', 'd']]);
    await page.close();
  });

  it('Escape closes the submenu first, then the menu', async () => {
    const page = await h.open('text');
    const row = rowOf(page, 0);
    await row.hover();
    await row.locator('.block-row__btn').first().click();
    await openTurnInto(page, page.locator('.block-menu').first());
    assert.equal(await page.locator('.block-menu--submenu').count(), 1);
    await page.keyboard.press('Escape');
    assert.equal(await page.locator('.block-menu--submenu').count(), 0);
    assert.equal(await page.locator('.block-menu').count(), 1);
    await page.keyboard.press('Escape');
    assert.equal(await page.locator('.block-menu').count(), 0);
    await page.close();
  });

  it('a grip press without a move opens the grip menu; a 5 px move does not', async () => {
    const page = await h.open('# Title\n\nbody');
    const grip = rowOf(page, 0).locator('.block-row__btn--grip');
    await rowOf(page, 0).hover();
    const box = await grip.boundingBox();
    const cx = box.x + box.width / 2;
    const cy = box.y + box.height / 2;
    await page.mouse.move(cx, cy);
    await page.mouse.down();
    await page.mouse.move(cx + 3, cy + 2);
    await page.mouse.up();
    const menu = page.locator('.block-menu');
    assert.equal(await menu.count(), 1);
    assert.equal(await menu.locator('.block-menu__current .block-menu__label').textContent(), 'Heading 1');
    const top = await menu.evaluate((el) => el.getBoundingClientRect().top);
    assert.ok(Math.abs(top - (box.y + box.height + 4)) < 1, `menu at ${top}, grip bottom ${box.y + box.height}`);
    await menu.locator('.block-menu__item--danger').click();
    assert.deepEqual(await contents(page), ['body']);

    await rowOf(page, 0).hover();
    const box2 = await rowOf(page, 0).locator('.block-row__btn--grip').boundingBox();
    await page.mouse.move(box2.x + 5, box2.y + 5);
    await page.mouse.down();
    await page.mouse.move(box2.x + 8, box2.y + 9);
    await page.mouse.up();
    assert.equal(await page.locator('.block-menu').count(), 0);
    await page.close();
  });
});

describe('text drags do nothing', { timeout: 90_000 }, () => {
  const DOC = 'alpha beta gamma\n\nsecond **bold** here\n\n| one | two |\n|---|---|\n| three | four |';
  const shown = (page) =>
    page.evaluate(() => [...document.querySelectorAll('.editor__inner .block')].map((el) => el.innerText.replace(/\s+/g, ' ').trim()));
  // from: [selector of the element holding the text, start, end]; to: [selector, 'end' or 'start'].
  const cases = [
    ['inside its block', ['p.block', 6, 10], ['p.block', 'end']],
    ['into the next block', ['p.block', 6, 10], ['p.block >> nth=1', 'end']],
    ['out of a table cell into a block', ['.block__table td', 0, 5], ['p.block', 'end']],
    ['from a block into a table cell', ['p.block', 0, 5], ['.block__table td >> nth=1', 'end']],
  ];
  for (const [name, [fromSel, start, end], [toSel, where]] of cases) {
    it(name, async () => {
      const page = await h.open(DOC);
      const from = page.locator(fromSel).first();
      // Typed into first: an edited element holds its source.
      await clickEnd(page, from);
      await page.keyboard.type('!');
      const before = [await contents(page), await shown(page), await page.evaluate(() => window.ed.api().blocks[2].rows)];
      await from.evaluate(
        (el, [a, b]) => {
          el.focus();
          const t = el.firstChild;
          getSelection().setBaseAndExtent(t, a, t, b);
        },
        [start, end],
      );
      const r = await page.evaluate(() => {
        const b = getSelection().getRangeAt(0).getBoundingClientRect();
        return { x: b.x + b.width / 2, y: b.y + b.height / 2 };
      });
      const to = await page.locator(toSel).first().boundingBox();
      await page.mouse.move(r.x, r.y);
      await page.mouse.down();
      await page.mouse.move(r.x + 10, r.y, { steps: 5 });
      await page.mouse.move(where === 'end' ? to.x + to.width - 3 : to.x + 3, to.y + to.height / 2, { steps: 10 });
      await page.mouse.up();
      await blur(page);
      assert.deepEqual([await contents(page), await shown(page), await page.evaluate(() => window.ed.api().blocks[2].rows)], before);
      await page.close();
    });
  }
});

describe('rows hold their blocks', { timeout: 60_000 }, () => {
  // A block's own margins stay inside its row, so the gutter spans the whole block.
  it('the row and its gutter enclose the block with its margins', async () => {
    const page = await h.open('<aside>a callout</aside>\n\n| a | b |\n|---|---|\n| c | d |\n\nafter');
    const boxes = await page.evaluate(() =>
      [...document.querySelectorAll('.editor__inner > .block-row')].slice(0, 2).map((row) => {
        const block = row.querySelector('.block');
        const style = getComputedStyle(block);
        const r = row.getBoundingClientRect();
        const b = block.getBoundingClientRect();
        const g = row.querySelector('.block-row__actions').getBoundingClientRect();
        return {
          type: block.className,
          margins: [parseFloat(style.marginTop), parseFloat(style.marginBottom)],
          inside: [b.top - r.top, r.bottom - b.bottom],
          gutter: [g.top - r.top, g.height - r.height],
        };
      }),
    );
    assert.equal(boxes.length, 2);
    for (const box of boxes) {
      assert.ok(box.margins[0] > 0 && box.margins[1] > 0, `${box.type} has margins ${box.margins}`);
      assert.deepEqual(box.inside, box.margins, box.type);
      assert.deepEqual(box.gutter, [0, 0], box.type);
    }
    await page.close();
  });
});

describe('undo renders what it changed', { timeout: 120_000 }, () => {
  const countParses = () => {
    window.parses = 0;
    const parse = DOMParser.prototype.parseFromString;
    DOMParser.prototype.parseFromString = function (...args) {
      window.parses++;
      return parse.apply(this, args);
    };
  };
  // [where the caret is, the element typed into]
  const cases = [
    ['a paragraph', async (page) => {
      // Rows are built as they come near the screen: scroll until row 100 is there.
      const row = page.locator('p.block', { hasText: /^row 100 bold$/ });
      await page.evaluate(() => (document.getElementById('root').scrollTop = 0));
      while ((await row.count()) === 0) {
        await page.evaluate(() => (document.getElementById('root').scrollTop += 400));
        await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0))));
      }
      await row.scrollIntoViewIfNeeded();
      await clickEnd(page, row);
    }],
    ['a table cell', (page) => page.locator('.block__table tbody td').first().click()],
  ];
  const css = '[data-undo-target]';
  for (const [name, focus] of cases) {
    it(`undo while typing in ${name}: the focused element shows the restored text as it was edited, no other block renders again`, async () => {
      const md = ['| h |\n|---|\n| cell **b** |', ...Array.from({ length: 200 }, (_, i) => `row ${i} **bold**`)].join('\n\n');
      const page = await h.open(md, { init: countParses });
      await page.evaluate(() => window.ed.flushRendering());
      await focus(page);
      await page.evaluate(() => document.activeElement.setAttribute('data-undo-target', ''));
      await page.keyboard.press('End');
      await page.keyboard.type('xyz');
      assert.match(await page.evaluate(() => JSON.stringify(window.ed.api().blocks)), /xyz/);
      // The face it is edited in: its source, which the undo keeps (no switch of face, no change of height).
      const typed = await page.locator(css).evaluate((el) => el.innerText);
      await page.evaluate(() => (window.parses = 0));
      await page.evaluate(() => window.ed.api().undo());
      assert.equal(await page.locator(css).evaluate((el) => el.innerText), typed.replace('xyz', ''));
      const parses = await page.evaluate(() => window.parses);
      assert.ok(parses < 5, `${parses} inline renders for one undo`);
      // The caret is at the end of the restored text, and leaving keeps it.
      await page.keyboard.type('Q');
      await blur(page);
      const blocks = await page.evaluate(() => window.ed.api().blocks);
      const text = name === 'a paragraph' ? blocks[101].content : blocks[0].rows[1][0];
      assert.equal(text, name === 'a paragraph' ? 'row 100 **bold**Q' : 'cell **b**Q');
      await page.close();
    });
  }
});

describe('numbering, tables and toasts', { timeout: 60_000 }, () => {
  it('numbered items count per indent level', async () => {
    const page = await h.open('1. a\n\n1. b\n\n    1. c\n\n    1. d\n\np\n\n1. e\n');
    assert.deepEqual(await blockTypes(page), ['ol', 'ol', 'ol', 'ol', 'p', 'ol']);
    const marks = await page.evaluate(() =>
      [...document.querySelectorAll('.editor__inner > .block-row')].map((r) => r.querySelector('.block__bullet')?.textContent ?? '-'));
    assert.deepEqual(marks, ['1.', '2.', '1.', '2.', '-', '1.']);
    await page.close();
  });

  it('a table shows one head row and its body rows; a focused cell shows its markers', async () => {
    const page = await h.open('| h1 | h2 |\n|---|---|\n| **b** | x |\n| y | z |\n');
    assert.equal(await page.locator('.block__table thead tr').count(), 1);
    assert.equal(await page.locator('.block__table tbody tr').count(), 2);
    const cell = page.locator('.block__table tbody td').first();
    assert.equal(await cell.locator('strong').count(), 1);
    await cell.click();
    assert.equal(await cell.evaluate((el) => el.innerText), '**b**');
    await page.keyboard.press('End');
    await page.keyboard.type('c');
    await page.keyboard.press('Shift+Enter');
    await page.keyboard.type('d');
    await blur(page);
    const rows = await page.evaluate(() => window.ed.api().blocks[0].rows);
    // Shift+Enter never breaks a cell: the keys take it before any line break is inserted.
    assert.deepEqual(rows[1], ['**b**cd', 'x']);
    assert.equal(await cell.locator('strong').textContent(), 'b');
    await page.close();
  });

  it('insertText in a focused cell goes into the cell and stays through its next input', async () => {
    const page = await h.open('| h |\n|---|\n| ab |\n');
    const cell = page.locator('.block__table td').first();
    await cell.click();
    await page.keyboard.press('End');
    await page.keyboard.press('ArrowLeft');
    await page.evaluate(() => window.ed.handle().insertText('![](i.png)'));
    await page.keyboard.type('Q');
    await blur(page);
    const block = await page.evaluate(() => window.ed.api().blocks[0]);
    assert.deepEqual(block.rows[1], ['a![](i.png)Qb']);
    assert.equal(block.content, '');
    await page.close();
  });

  it('a 3,000 ms toast, then a 2,500 ms one a second later: both gone at 3 s', async () => {
    const page = await h.open('![i](x.png)', { clock: true });
    await page.locator('p.block img').click({ button: 'right' });
    await page.locator('.ctx-menu').waitFor();
    // Time moves only when the test moves it.
    await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 1000);
    await page.evaluate(() => window.__oradelEditorRuntime.showToast('first', 3000));
    assert.equal(await page.locator('.editor__toast').textContent(), 'first');
    await page.clock.runFor(1000);
    await page.evaluate(() => window.__oradelEditorRuntime.showToast('second', 2500));
    assert.equal(await page.locator('.editor__toast[role="status"]').textContent(), 'second');
    await page.clock.runFor(1900);
    assert.equal(await page.locator('.editor__toast').count(), 1);
    await page.clock.runFor(200);
    assert.equal(await page.locator('.editor__toast').count(), 0);
    await page.close();
  });
});

it('the pages raised no errors', () => {
  assert.deepEqual(h.errors, []);
});
