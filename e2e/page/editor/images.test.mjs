// Links and images of the block editor in real Chromium, with a stand-in window
// shell whose file removals and stored images act on a real temporary folder.
import assert from 'node:assert/strict';
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { PNG, startHostedHarness } from './hostedHarness.mjs';

let h;
before(async () => {
  h = await startHostedHarness();
});
after(async () => {
  await h?.close();
  assert.deepEqual(h?.errors ?? [], []);
});

const md = (page) => page.evaluate(() => window.ed.markdown());
// Polls until check holds or a generous deadline passes; the asserts after it say what is wrong.
async function until(check) {
  const end = Date.now() + 20000;
  while (!(await check()) && Date.now() < end) await new Promise((r) => setTimeout(r, 20));
}
const rowBox = (page, i) =>
  page.evaluate((n) => {
    const r = document.querySelectorAll('.editor__inner > .block-row')[n].getBoundingClientRect();
    return { x: r.x, y: r.y, width: r.width, height: r.height };
  }, i);
const center = (b) => ({ x: b.x + b.width / 2, y: b.y + b.height / 2 });
async function boxOf(page, selector, index = 0) {
  const b = await page.locator(selector).nth(index).boundingBox();
  assert.ok(b, `no box for ${selector}`);
  return b;
}

// Puts a collapsed caret at a displayed offset of a row's text element.
async function caretAt(page, rowIndex, offset) {
  await page.evaluate(
    ([n, at]) => {
      const row = document.querySelectorAll('.editor__inner > .block-row')[n];
      const el = row.querySelector('.block__text') ?? row.querySelector('.block');
      el.focus();
      const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
      let left = at;
      for (let t = walker.nextNode(); t; t = walker.nextNode()) {
        if (left <= t.length) {
          getSelection().collapse(t, left);
          return;
        }
        left -= t.length;
      }
      getSelection().collapse(el, el.childNodes.length);
    },
    [rowIndex, offset],
  );
}

// Resolves with how long the toast with `text` stayed on screen, in ms.
function watchToast(page, text) {
  return page.evaluate(
    (wanted) =>
      new Promise((resolve) => {
        let shownAt = null;
        const check = () => {
          const el = document.querySelector('.editor__toast');
          if (el && el.textContent === wanted && shownAt === null) shownAt = performance.now();
          if (shownAt !== null && (!el || el.textContent !== wanted)) {
            observer.disconnect();
            resolve(performance.now() - shownAt);
          }
        };
        const observer = new MutationObserver(check);
        observer.observe(document.body, { subtree: true, childList: true, characterData: true });
        check();
      }),
    text,
  );
}

async function pasteImages(page, count = 1) {
  await page.evaluate(
    ([b64, n]) => {
      const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
      const dt = new DataTransfer();
      for (let i = 0; i < n; i++) dt.items.add(new File([bytes], 'image.png', { type: 'image/png' }));
      dt.setData('text/plain', 'ignored text');
      const target = document.activeElement?.closest('.editor__inner') ? document.activeElement : document.querySelector('.editor__inner');
      target.dispatchEvent(new ClipboardEvent('paste', { clipboardData: dt, bubbles: true, cancelable: true }));
    },
    [PNG.toString('base64'), count],
  );
}

// Drops files (and drag data) at a viewport point through synthesised drag events.
async function dropAt(page, point, { files = [], data = {} } = {}, { drop = true } = {}) {
  await page.evaluate(
    ([p, fileList, extra, doDrop]) => {
      const dt = new DataTransfer();
      for (const f of fileList) dt.items.add(new File([Uint8Array.from(atob(f.b64), (c) => c.charCodeAt(0))], f.name, { type: f.type }));
      for (const [k, v] of Object.entries(extra)) dt.setData(k, v);
      const el = document.elementFromPoint(p.x, p.y);
      const init = { dataTransfer: dt, clientX: p.x, clientY: p.y, bubbles: true, cancelable: true };
      el.dispatchEvent(new DragEvent('dragenter', init));
      el.dispatchEvent(new DragEvent('dragover', init));
      if (doDrop) el.dispatchEvent(new DragEvent('drop', init));
    },
    [point, files.map((f) => ({ ...f, b64: Buffer.from(f.data).toString('base64') })), data, drop],
  );
}

const pngFile = (name) => ({ name, type: 'image/png', data: PNG });
// The drop line's display once it settled on `display` (or what it shows after 20 s).
async function dropLine(page, display) {
  const read = () => getComputedStyle(document.querySelector('.editor__drop-line')).display;
  await page.waitForFunction((d) => getComputedStyle(document.querySelector('.editor__drop-line')).display === d, display, { timeout: 20000 }).catch(() => {});
  return page.evaluate(read);
}

describe('link popover', () => {
  const doc = 'a [one](u1) b [t](old) c';
  const cases = [
    ['Enter in the URL field saves the new address', async (page) => {
      await page.keyboard.type('new');
      await page.keyboard.press('Enter');
    }, 'a [one](u1) b [t](new) c'],
    ['Enter in the text field saves both fields', async (page) => {
      await page.keyboard.type('new');
      await page.locator('.link-edit__input').first().fill('two words');
      await page.locator('.link-edit__input').first().press('Enter');
    }, 'a [one](u1) b [two words](new) c'],
    ['Delete leaves the text', async (page) => page.locator('.link-edit__btn--danger').click(), 'a [one](u1) b t c'],
    ['Escape closes without a change', async (page) => {
      await page.keyboard.type('new');
      await page.keyboard.press('Escape');
    }, doc],
    ['a press outside closes without a change', async (page) => {
      await page.keyboard.type('new');
      await page.mouse.click(5, 880);
    }, doc],
  ];
  for (const [name, act, expected] of cases) {
    it(name, async () => {
      const { page } = await h.open(doc);
      await page.locator('.block a').nth(1).click({ button: 'right' });
      const focus = await page.evaluate(() => {
        const el = document.activeElement;
        return { cls: el.className, value: el.value, start: el.selectionStart, end: el.selectionEnd, index: [...document.querySelectorAll('.link-edit__input')].indexOf(el) };
      });
      assert.deepEqual(focus, { cls: 'link-edit__input', value: 'old', start: 0, end: 3, index: 1 });
      await act(page);
      await page.locator('.link-edit').waitFor({ state: 'detached' });
      assert.equal(await md(page), expected);
    });
  }

  it('Open sends a relative link to the system opener as a file address', async () => {
    const { page, host } = await h.open('see [notes](sub/my%20notes.md) and [web](https://example.org/x)');
    await page.locator('.block a').first().click({ button: 'right' });
    await page.getByRole('button', { name: 'Open' }).click();
    await page.locator('.block a').nth(1).click({ button: 'right' });
    await page.getByRole('button', { name: 'Open' }).click();
    const opened = host.calls.filter((c) => c.cmd === 'open_url').map((c) => c.args.url);
    assert.deepEqual(opened, [`file://${host.docs}/sub/my%20notes.md`, 'https://example.org/x']);
  });

  it('is not offered for a link in a table cell', async () => {
    const { page } = await h.open('| a |\n| --- |\n| [t](u) |');
    await page.locator('.block--table a').click({ button: 'right' });
    await page.waitForTimeout(100);
    assert.equal(await page.locator('.link-edit').count(), 0);
  });
});

describe('inserting images', () => {
  const toastCases = [
    ['a document never saved', { saved: false }, 'Save the file first (Ctrl+S) - the image needs to sit next to the .md', 3000],
    ['no image saving', { saver: false }, 'Saving images is unavailable', 2000],
  ];
  for (const [name, options, text, ms] of toastCases) {
    it(`paste into ${name} says so and stores nothing`, async () => {
      const { page, host } = await h.open('hello', options);
      await caretAt(page, 0, 5);
      const shown = watchToast(page, text);
      await pasteImages(page);
      const duration = await shown;
      assert.ok(Math.abs(duration - ms) < 250, `${text} showed for ${duration} ms`);
      assert.equal(await md(page), 'hello');
      assert.deepEqual(readdirSync(join(host.docs, 'attachments')), []);
    });
  }

  it('a pasted screenshot is stored beside the document and lands at the caret in one undo step', async () => {
    const { page, host } = await h.open('hello world');
    await caretAt(page, 0, 5);
    const shown = watchToast(page, 'Image added');
    await pasteImages(page);
    const duration = await shown;
    assert.ok(Math.abs(duration - 1200) < 250, `shown for ${duration} ms`);
    assert.equal(host.saved.length, 1);
    assert.match(host.saved[0], /^doc-\d{8}-\d{6}\.png$/);
    assert.deepEqual(readFileSync(join(host.docs, 'attachments', host.saved[0])), PNG);
    assert.equal(await md(page), `hello![](attachments/${host.saved[0]}) world`);
    await page.evaluate(() => window.ed.api().undo());
    assert.equal(await md(page), 'hello world');
  });

  it('two images pasted into a toggle title keep the title one line', async () => {
    const { page, host } = await h.open('<details><summary>title</summary>\n\nbody\n\n</details>');
    await caretAt(page, 0, 5);
    await pasteImages(page, 2);
    await page.locator('.editor__toast').waitFor();
    const [a, b] = host.saved;
    const text = await md(page);
    assert.ok(text.includes(`title![](attachments/${a}) ![](attachments/${b})</summary>`), text);
    const titles = await page.evaluate(() => window.ed.api().blocks.map((b) => [b.type, b.content.includes('\n')]));
    assert.deepEqual(titles, [['toggle', false]]);
  });
});

describe('resizing images', () => {
  const cases = [
    ['se 500 px inward stops at 20', '![](attachments/a.png)', 'se', -500, '<img src="attachments/a.png" width="20">'],
    ['se outward on a loaded image keeps its alt', '![pic](BIG)', 'se', 50, '<img src="BIG" alt="pic" width="250">'],
    ['nw leftward widens', '![](BIG)', 'nw', -30, '<img src="BIG" width="230">'],
    ['ne with a resized image', '<img src="BIG" width="100">', 'ne', 40, '<img src="BIG" width="140">'],
  ];
  for (const [name, source, corner, dx, expected] of cases) {
    it(name, async () => {
      const big = h.origin + 'big.svg';
      const { page } = await h.open(source.replace('BIG', big), { files: { 'docs/attachments/a.png': PNG } });
      await page.waitForFunction(() => [...document.images].every((i) => i.complete));
      await page.locator('.block img').click();
      assert.equal(await page.locator('.img-overlay__handle').count(), 4);
      const handle = await boxOf(page, `.img-overlay__handle--${corner}`);
      const from = center(handle);
      await page.mouse.move(from.x, from.y);
      await page.mouse.down();
      await page.mouse.move(from.x + dx / 2, from.y + 7, { steps: 3 });
      await page.mouse.move(from.x + dx, from.y + 30, { steps: 3 });
      await page.mouse.up();
      assert.equal(await md(page), expected.replace('BIG', big));
    });
  }

  it('a resized image can still be selected and deleted with its file', async () => {
    const { page, host } = await h.open('![](attachments/a.png)', { files: { 'docs/attachments/a.png': PNG } });
    await page.locator('.block img').click();
    const from = center(await boxOf(page, '.img-overlay__handle--se'));
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(from.x - 500, from.y, { steps: 4 });
    await page.mouse.up();
    assert.equal(await md(page), '<img src="attachments/a.png" width="20">');
    await page.locator('.block img').click();
    await page.locator('.img-overlay').waitFor();
    await page.keyboard.press('Backspace');
    await page.waitForFunction(() => window.ed.markdown() === '');
    assert.equal(existsSync(join(host.docs, 'attachments', 'a.png')), false);
  });
});

describe('selected image keys', () => {
  const cases = [
    ['Escape drops the selection', 'Escape', false, false],
    ['Backspace asks to delete the image', 'Backspace', true, false],
    ['Delete asks to delete the image', 'Delete', true, false],
  ];
  for (const [name, key, asks] of cases) {
    it(name, async () => {
      const { page, host } = await h.open('x ![](attachments/a.png) y', { files: { 'docs/attachments/a.png': PNG } });
      host.dialogAnswer = false;
      await page.locator('.block img').click();
      await page.locator('.img-overlay').waitFor();
      await page.keyboard.press(key);
      if (asks) await until(() => host.calls.some((c) => c.cmd === 'plugin:dialog|message'));
      else await page.waitForTimeout(150);
      const asked = host.calls.filter((c) => c.cmd === 'plugin:dialog|message').length;
      assert.equal(asked, asks ? 1 : 0);
      assert.equal(await md(page), 'x ![](attachments/a.png) y', 'no character deleted');
      assert.equal(await page.locator('.img-overlay').count(), asks ? 1 : 0);
    });
  }
});

describe('deleting images', () => {
  const attachment = { 'docs/attachments/a.png': PNG, 'secret.png': PNG, '.ssh/id_rsa': 'key' };
  const cases = [
    // name, markdown, how, answer, markdown after, files kept, files gone, question
    ['accepted from the menu', '![](attachments/a.png)', 'menu', true, '', [], ['docs/attachments/a.png'], 'Delete image «a.png»? The file will be deleted from disk.'],
    ['accepted with Delete', 'x ![](attachments/a.png) y', 'key', true, 'x  y', [], ['docs/attachments/a.png'], 'Delete image «a.png»? The file will be deleted from disk.'],
    ['declined from the menu', '![](attachments/a.png)', 'menu', false, '![](attachments/a.png)', ['docs/attachments/a.png'], [], 'Delete image «a.png»? The file will be deleted from disk.'],
    ['outside the folder', '![x](../.ssh/id_rsa)', 'menu', true, '', ['.ssh/id_rsa'], [], 'Delete image «id_rsa» from the document?'],
    ['outside with an image name', '![](../secret.png)', 'key', true, '', ['secret.png'], [], 'Delete image «secret.png» from the document?'],
    ['a source another block shares', '![](attachments/a.png)\n\n![](./attachments/a.png)', 'menu', true, '\n\n![](./attachments/a.png)', ['docs/attachments/a.png'], [], 'Delete image «a.png» from the document?'],
  ];
  for (const [name, source, how, answer, expected, kept, gone, question] of cases) {
    it(name, async () => {
      const { page, host } = await h.open(source, { files: attachment });
      host.dialogAnswer = answer;
      const img = page.locator('.block img').first();
      if (how === 'menu') {
        await img.click({ button: 'right' });
        await page.getByRole('menuitem', { name: 'Delete' }).click();
      } else {
        await img.click();
        await page.keyboard.press('Delete');
      }
      await page.waitForFunction(() => document.querySelector('.editor__inner') !== null);
      const removed = () => host.calls.filter((c) => c.cmd === 'plugin:fs|remove').length;
      await until(async () =>
        host.calls.some((c) => c.cmd === 'plugin:dialog|message') && removed() === gone.length && (await md(page)).trim() === expected.trim());
      const asked = host.calls.filter((c) => c.cmd === 'plugin:dialog|message');
      assert.deepEqual(asked.map((c) => [c.args.message, c.args.title, c.args.kind]), [[question, 'Delete image', 'warning']]);
      assert.equal((await md(page)).trim(), expected.trim());
      for (const f of kept) assert.ok(existsSync(join(host.root, f)), `${f} kept`);
      for (const f of gone) assert.ok(!existsSync(join(host.root, f)), `${f} removed`);
      const removals = host.calls.filter((c) => c.cmd === 'plugin:fs|remove').map((c) => c.args.path);
      assert.deepEqual(removals, gone.map((f) => join(host.root, f)));
      if (how === 'menu') assert.equal(await page.locator('.ctx-menu').count(), answer ? 0 : 1);
    });
  }

  it('a deleted image leaves the block it was clicked in at once, so the next Delete takes the image still shown', async () => {
    const files = { 'docs/attachments/a.png': PNG, 'docs/attachments/b.png': PNG };
    const { page, host } = await h.open('x ![](attachments/a.png) ![](attachments/b.png) y', { files });
    const shown = () => page.locator('.block img').evaluateAll((imgs) => imgs.map((i) => decodeURIComponent(i.src).split('/').pop()));
    await page.locator('.block img').first().click();
    await page.keyboard.press('Delete');
    await page.waitForFunction(() => window.ed.markdown() === 'x  ![](attachments/b.png) y');
    assert.deepEqual(await shown(), ['b.png']);
    assert.equal(await page.evaluate(() => document.activeElement.className), 'block block--p');
    await page.keyboard.type('Z');
    assert.equal(await md(page), 'x Z ![](attachments/b.png) y');
    await page.evaluate(() => document.activeElement.blur());
    await page.locator('.block img').first().click();
    await page.keyboard.press('Delete');
    await page.waitForFunction(() => window.ed.markdown() === 'x Z  y');
    assert.deepEqual(
      host.calls.filter((c) => c.cmd === 'plugin:fs|remove').map((c) => c.args.path),
      ['a.png', 'b.png'].map((f) => join(host.docs, 'attachments', f)),
    );
  });

  it('asks with the browser confirm box when the dialog fails', async () => {
    const { page, host } = await h.open('![](attachments/a.png)', { files: attachment });
    host.dialogFails = true;
    const seen = [];
    page.once('dialog', (d) => {
      seen.push(d.message());
      void d.accept();
    });
    await page.locator('.block img').click();
    await page.keyboard.press('Delete');
    await page.waitForFunction(() => window.ed.markdown() === '');
    assert.deepEqual(seen, ['Delete image «a.png»? The file will be deleted from disk.']);
    assert.equal(existsSync(join(host.docs, 'attachments', 'a.png')), false);
  });
});

describe('image menu', () => {
  it('offers its items in order and opens a local image as a file address', async () => {
    const { page, host } = await h.open('![](attachments/my%20pic.png)');
    await page.locator('.block img').click({ button: 'right' });
    const items = await page.locator('.ctx-menu > *').evaluateAll((els) => els.map((e) => e.textContent || e.className));
    assert.deepEqual(items, ['Copy image', 'Copy URL', 'Copy as markdown', 'ctx-menu__sep', 'Open in browser', 'ctx-menu__sep', 'Delete']);
    await page.getByRole('menuitem', { name: 'Open in browser' }).click();
    assert.deepEqual(host.calls.filter((c) => c.cmd === 'open_url').map((c) => c.args.url), [`file://${host.docs}/attachments/my%20pic.png`]);
    assert.equal(await page.locator('.ctx-menu').count(), 0);
  });

  it('copies the address the image is shown from', async () => {
    const { page } = await h.open('![alt](attachments/a.png)');
    const shownSrc = await page.locator('.block img').getAttribute('src');
    assert.match(shownSrc, /^asset:/);
    const cases = [
      ['Copy URL', 'URL copied', shownSrc],
      ['Copy as markdown', 'Markdown copied', `![alt](${shownSrc})`],
    ];
    for (const [item, toast, text] of cases) {
      await page.locator('.block img').click({ button: 'right' });
      await page.getByRole('menuitem', { name: item }).click();
      await page.locator('.editor__toast', { hasText: toast }).waitFor();
      assert.equal(await page.evaluate(() => navigator.clipboard.readText()), text);
    }
  });

  it('says so for 2.5 s when the image cannot be fetched for copying', async () => {
    const { page } = await h.open('![](attachments/a.png)');
    await page.locator('.block img').click({ button: 'right' });
    const shown = watchToast(page, 'Failed to copy image');
    await page.getByRole('menuitem', { name: 'Copy image' }).click();
    const duration = await shown;
    assert.ok(Math.abs(duration - 2500) < 250, `shown for ${duration} ms`);
  });

  it('is not offered, nor the overlay, for an image in a table cell', async () => {
    const { page } = await h.open('| a |\n| --- |\n| ![](attachments/a.png) |');
    const img = center(await boxOf(page, '.block--table img'));
    await page.mouse.click(img.x, img.y, { button: 'right' });
    await page.mouse.click(img.x, img.y);
    await page.waitForTimeout(100);
    assert.equal(await page.locator('.ctx-menu, .img-overlay').count(), 0);
  });
});

describe('block drag', () => {
  it('a 20 px grip drag of C onto the upper half of A moves C first, with the drop line shown', async () => {
    const { page } = await h.open('A\n\nB\n\nC');
    const c = await rowBox(page, 2);
    await page.mouse.move(c.x + 80, c.y + c.height / 2);
    const grip = center(await boxOf(page, '.block-row__btn--grip', 2));
    const a = await rowBox(page, 0);
    await page.mouse.move(grip.x, grip.y);
    await page.mouse.down();
    await page.mouse.move(grip.x, grip.y - 20, { steps: 4 });
    await page.mouse.move(grip.x, a.y + 3, { steps: 4 });
    assert.equal(await dropLine(page, 'block'), 'block');
    const lineTop = await page.evaluate(() => document.querySelector('.editor__drop-line').getBoundingClientRect().top);
    assert.ok(lineTop < a.y + 2, `line at ${lineTop}, row A at ${a.y}`);
    await page.mouse.up();
    assert.equal(await md(page), 'C\n\nA\n\nB');
    assert.equal(await dropLine(page, 'none'), 'none');
  });

  for (const [moved, opensMenu] of [[4, true], [5, false]]) {
    it(`a grip press moved ${moved} px ${opensMenu ? 'opens the grip menu' : 'starts a drag'}`, async () => {
      const { page } = await h.open('A\n\nB');
      const b = await rowBox(page, 1);
      await page.mouse.move(b.x + 80, b.y + b.height / 2);
      const grip = center(await boxOf(page, '.block-row__btn--grip', 1));
      await page.mouse.move(grip.x, grip.y);
      await page.mouse.down();
      await page.mouse.move(grip.x, grip.y - moved);
      const dragging = await page.locator('.block-row--dragging').count();
      await page.mouse.up();
      assert.equal(dragging, opensMenu ? 0 : 1);
      assert.equal(await page.locator('.block-menu').count(), opensMenu ? 1 : 0);
      assert.equal(await md(page), 'A\n\nB');
    });
  }
});

describe('drops', () => {
  it('dropped image files become consecutive paragraphs at the target in one undo step', async () => {
    const { page, host } = await h.open('A\n\nB');
    const a = await rowBox(page, 0);
    await dropAt(page, { x: a.x + 100, y: a.y + a.height - 2 }, { files: [pngFile('one.png'), { name: 'notes.txt', type: 'text/plain', data: 'x' }, pngFile('two.png')] });
    await page.locator('.editor__toast', { hasText: '2 images added' }).waitFor();
    const [one, two] = host.saved;
    assert.equal(await md(page), `A\n\n![](attachments/${one})\n\n![](attachments/${two})\n\nB`);
    await page.evaluate(() => window.ed.api().undo());
    assert.equal(await md(page), 'A\n\nB');
  });

  it('a dropped text file says it is not an image', async () => {
    const { page, host } = await h.open('A');
    const a = await rowBox(page, 0);
    await dropAt(page, center(a), { files: [{ name: 'notes.txt', type: 'text/plain', data: 'x' }] });
    await page.locator('.editor__toast', { hasText: 'Not an image - png/jpg/gif/webp/bmp/svg are supported' }).waitFor();
    assert.equal(await md(page), 'A');
    assert.deepEqual(host.saved, []);
  });

  it('a sidebar image with spaces and parentheses is written escaped and shown from its file', async () => {
    const { page, host } = await h.open('A');
    const a = await rowBox(page, 0);
    await dropAt(page, { x: a.x + 100, y: a.y + a.height - 2 }, { data: { 'application/x-sidebar-image': join(host.docs, 'pics', 'my pic (1).png') } });
    assert.equal(await md(page), 'A\n\n![](pics/my%20pic%20%281%29.png)');
    const src = await page.locator('.block img').getAttribute('src');
    assert.equal(decodeURIComponent(src.replace('asset://localhost/', '')), join(host.docs, 'pics', 'my pic (1).png'));
  });

  const moves = [
    ['an image alone in its paragraph moves and its paragraph goes', 'A\n\n![](attachments/a.png)\n\nB', 1, 0, 0, 'before', '![](attachments/a.png)\n\nA\n\nB'],
    [
      'the only image of a toggle title moves and the toggle keeps its children',
      '<details open>\n<summary>![](attachments/a.png)</summary>\n\nchild\n\n</details>\n\nB',
      0, 0, 1, 'after',
      '<details open>\n<summary></summary>\n\nchild\n\n</details>\n\nB\n\n![](attachments/a.png)',
    ],
    [
      'the only image of an empty toggle title dropped on its hint becomes its child',
      '<details open>\n<summary>![](attachments/a.png)</summary>\n\n\n\n</details>\n\nB',
      0, 0, 0, 'hint',
      '<details open>\n<summary></summary>\n\n![](attachments/a.png)\n\n</details>\n\nB',
    ],
    ['a resized image keeps its img tag', 'A ![](x.png) <img src="attachments/a.png" width="40">\n\nB', 0, 1, 1, 'after', 'A ![](x.png) \n\nB\n\n<img src="attachments/a.png" width="40">'],
  ];
  for (const [name, source, fromRow, imgIdx, targetRow, where, expected] of moves) {
    it(name, async () => {
      const { page } = await h.open(source);
      await page.evaluate(
        ([row, idx, to, where]) => {
          const rows = document.querySelectorAll('.editor__inner > .block-row');
          const img = rows[row].querySelector(`img[data-img-idx="${idx}"]`);
          const dt = new DataTransfer();
          img.dispatchEvent(new DragEvent('dragstart', { dataTransfer: dt, bubbles: true, cancelable: true }));
          const r = (where === 'hint' ? rows[to].querySelector('[data-toggle-empty]') : rows[to]).getBoundingClientRect();
          const p = { x: r.x + 100, y: where === 'before' ? r.y + 2 : where === 'after' ? r.bottom - 2 : r.y + r.height / 2 };
          const el = document.elementFromPoint(p.x, p.y);
          const init = { dataTransfer: dt, clientX: p.x, clientY: p.y, bubbles: true, cancelable: true };
          el.dispatchEvent(new DragEvent('dragover', init));
          el.dispatchEvent(new DragEvent('drop', init));
        },
        [fromRow, imgIdx, targetRow, where],
      );
      assert.equal(await md(page), expected);
      await page.evaluate(() => window.ed.api().undo());
      assert.equal(await md(page), source);
    });
  }

  it('a sidebar image on a document never saved asks to save first', async () => {
    const { page } = await h.open('A', { saved: false });
    const a = await rowBox(page, 0);
    const shown = watchToast(page, 'Save the file first - need to know where to build the path from');
    await dropAt(page, center(a), { data: { 'application/x-sidebar-image': '/tmp/pic.png' } });
    assert.ok(Math.abs((await shown) - 3000) < 250);
    assert.equal(await md(page), 'A');
  });

  it('a drag from another program that leaves the editor clears its drop line', async () => {
    const { page } = await h.open('A\n\nB');
    const a = await rowBox(page, 0);
    await dropAt(page, { x: a.x + 100, y: a.y + 2 }, { files: [pngFile('x.png')] }, { drop: false });
    assert.equal(await dropLine(page, 'block'), 'block');
    await page.evaluate(() => {
      const init = { dataTransfer: new DataTransfer(), clientX: 2, clientY: 2, bubbles: true };
      document.querySelector('.editor__inner .block').dispatchEvent(new DragEvent('dragleave', init));
    });
    assert.equal(await dropLine(page, 'none'), 'none');
  });

  it('over an empty toggle the hint is highlighted, no line is drawn, and the drop fills the toggle', async () => {
    const { page, host } = await h.open('<details open><summary>T</summary>\n\n</details>\n\nA');
    const hint = center(await boxOf(page, '[data-toggle-empty]'));
    await dropAt(page, hint, { files: [pngFile('x.png')] }, { drop: false });
    await page.locator('.block__toggle-empty--drop').waitFor();
    assert.equal(await dropLine(page, 'none'), 'none');
    await dropAt(page, hint, { files: [pngFile('x.png')] });
    await page.locator('.editor__toast', { hasText: 'Image added' }).waitFor();
    const blocks = await page.evaluate(() => window.ed.api().blocks.map((b) => [b.type, (b.children ?? []).map((c) => c.content)]));
    assert.deepEqual(blocks, [['toggle', [`![](attachments/${host.saved[0]})`]], ['p', []]]);
  });
});
