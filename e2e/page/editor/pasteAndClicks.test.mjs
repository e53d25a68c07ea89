// Paste, clipboard, input method compositions and clicks of the block editor in
// real Chromium: the real clipboard with Ctrl+V, compositions through the
// protocol's input method, real mouse presses.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { startHarness } from './harness.mjs';

const EXTRA = {
  'shell/testing/frameShortcuts.tsx': ['mountFrameShortcuts'],
  'editor/images/clipboard.ts': ['copyText', 'copyImageBlob', 'copyFromImageMenu'],
};

// A fake bridge: the page is "hosted" and every command call is recorded.
const FAKE_BRIDGE = () => {
  window.calls = [];
  window.__ORADEL__ = {
    invoke: (cmd, args) => {
      window.calls.push([cmd, args]);
      return Promise.resolve(null);
    },
    addListener: () => 1,
    removeListener: () => {},
  };
  window.open = (url) => window.calls.push(['window.open', url]);
};

let harness;
let page;
let hosted;
before(async () => {
  harness = await startHarness({ extraExports: EXTRA });
  page = await harness.open('');
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
  await page.evaluate(() => window.harness.mountFrameShortcuts(window.ed));
  hosted = await harness.open('', { init: FAKE_BRIDGE, filePath: '/docs/my notes/a.md' });
});
after(async () => {
  await harness?.close();
});

const settle = (p) => p.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));

async function reload(p, markdown) {
  await p.evaluate((md) => {
    document.activeElement?.blur();
    window.getSelection()?.removeAllRanges();
    window.ed.load(md);
  }, markdown);
  await settle(p);
  await p.evaluate(() => window.ed.flushRendering());
}

async function caretAt(p, row, right) {
  const rowEl = p.locator(`[data-block-id] >> nth=${row}`);
  const text = rowEl.locator('.block__text');
  await ((await text.count()) > 0 ? text.first() : rowEl.locator('.block').first()).click();
  await p.keyboard.press('Home');
  for (let i = 0; i < right; i++) await p.keyboard.press('ArrowRight');
}

async function putOnClipboard(p, { text, html }) {
  await p.evaluate(async ([t, h]) => {
    const parts = t === undefined ? {} : { 'text/plain': new Blob([t], { type: 'text/plain' }) };
    if (h) parts['text/html'] = new Blob([h], { type: 'text/html' });
    await navigator.clipboard.write([new ClipboardItem(parts)]);
  }, [text, html]);
}

const markdown = (p) => p.evaluate(() => window.ed.markdown());

describe('paste in Chromium', () => {
  // [name, seed, caret: [row, right] or a cell, select, clipboard, expected, expected after one undo]
  const CASES = [
    ['lines become blocks after the caret, the rest of the block follows the last', 'HelloWorld', [0, 5], 0,
      { text: 'one\ntwo\nthree' }, 'Helloone\n\ntwo\n\nthreeWorld', 'HelloWorld'],
    ['HTML goes in as its plain text, split at its line breaks', '', [0, 0], 0,
      { text: 'bold text\nnext', html: '<p><b>bold</b> text</p><p>next</p>' }, 'bold text\n\nnext', ''],
    ['a selection is replaced', 'a word b', [0, 2], 4, { text: 'X' }, 'a X b', 'a word b'],
    ['into a code block as it is', '```\nab\n```', [0, 1], 0, { text: 'x\r\ny' }, '```\nax\nyb\n```', '```\nab\n```'],
    ['lines after a bullet item are read as a file reads them', '* a', [0, 1], 0, { text: 'b\nc\n* d' }, '* ab\n\nc\n\n* d', '* a'],
    ['pasted lines take the forms a file gives them', '', [0, 0], 0, { text: '# T\n* i\n- [x] d\n---' }, '# T\n\n* i\n\n- [x] d\n\n---\n\n', ''],
    ['into a bold word keeps its markers', 'a **bc** d', [0, 3], 0, { text: 'X' }, 'a **bXc** d', 'a **bc** d'],
    ['into a table cell its line breaks become spaces', '| a | b |\n|---|---|\n| c | d |', 'td', 0,
      { text: '1\n2' }, '| a | b |\n| :--- | :--- |\n| c1 2 | d |', null],
    ['HTML alone goes in as the text it shows, hidden text dropped, its markup characters escaped', '', [0, 0], 0,
      { html: '<p>Say &lt;b&gt;hi&lt;/b&gt; <script>alert(1)</script><style>p{}</style>*now*</p><p>x &amp;amp; [y](z)</p>' },
      'Say \\<b\\>hi\\</b\\> \\*now\\*\n\nx \\&amp; \\[y\\](z)', ''],
    ['HTML alone into a code block as the text it shows', '```\nab\n```', [0, 1], 0,
      { html: '<b>&lt;x&gt;</b><script>y</script>' }, '```\na<x>b\n```', '```\nab\n```'],
    ['HTML alone into a table cell escaped on one line', '| a | b |\n|---|---|\n| c | d |', 'td', 0,
      { html: '<p>&lt;i&gt;1</p><p>2</p>' }, '| a | b |\n| :--- | :--- |\n| c\\<i\\>1 2 | d |', null],
  ];
  for (const [name, seed, caret, select, clip, expected, undone] of CASES) {
    it(name, async () => {
      await reload(page, seed);
      await putOnClipboard(page, clip);
      if (typeof caret === 'string') {
        await page.locator(caret).first().click();
        await page.keyboard.press('End');
      } else await caretAt(page, caret[0], caret[1]);
      for (let i = 0; i < select; i++) await page.keyboard.press('Shift+ArrowRight');
      await page.keyboard.press('Control+KeyV');
      await settle(page);
      assert.equal(await markdown(page), expected);
      if (undone !== null) {
        await page.keyboard.press('Control+KeyZ');
        await settle(page);
        assert.equal(await markdown(page), undone, 'one paste is one undo step');
      }
    });
  }

  it('after lines pasted the caret is at the end of them, and the block they began in shows its markup rendered', async () => {
    await reload(page, '**a** bc');
    await putOnClipboard(page, { text: 'one\ntwo' });
    await caretAt(page, 0, 3);
    await page.keyboard.press('Control+KeyV');
    await settle(page);
    assert.equal(await page.locator('[data-block-id] >> nth=0').locator('.block').first().textContent(), 'a bone');
    await page.keyboard.type('X');
    await settle(page);
    assert.equal(await markdown(page), '**a** bone\n\ntwoXc');
  });

  it('image files go to the image insertion, their text is not pasted', async () => {
    await reload(page, 'ab');
    await page.evaluate(async () => {
      const png = await (await fetch('/x.png')).blob();
      await navigator.clipboard.write([new ClipboardItem({ 'image/png': png })]);
    });
    await caretAt(page, 0, 1);
    await page.keyboard.press('Control+KeyV');
    await settle(page);
    // The harness's document was never saved: the insertion asks for a save first.
    await page.waitForFunction(() => document.querySelector('.editor__toast')?.textContent.startsWith('Save the file first'), null, {
      timeout: 10_000,
    });
    assert.equal(await markdown(page), 'ab');
  });
});

describe('input method compositions in Chromium', () => {
  it('convert nothing and keep their element while they run; the result is checked at the end', async () => {
    await reload(page, 'Notes');
    await caretAt(page, 0, 0);
    const cdp = await page.context().newCDPSession(page);
    await page.evaluate(() => {
      window.before = document.querySelector('[data-block-id] .block');
    });
    await cdp.send('Input.imeSetComposition', { text: '#', selectionStart: 1, selectionEnd: 1 });
    await cdp.send('Input.imeSetComposition', { text: '## ', selectionStart: 3, selectionEnd: 3 });
    await settle(page);
    const during = await page.evaluate(() => ({
      same: document.querySelector('[data-block-id] .block') === window.before,
      type: window.ed.api().blocks[0].type,
      text: window.before.textContent,
    }));
    assert.deepEqual(during, { same: true, type: 'p', text: '## Notes' });
    await cdp.send('Input.insertText', { text: '## ' });
    await settle(page);
    assert.equal(await markdown(page), '## Notes');
    await cdp.detach();
  });

  it('Enter that confirms a composition splits nothing', async () => {
    await reload(page, 'ab');
    await caretAt(page, 0, 1);
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Input.imeSetComposition', { text: 'x', selectionStart: 1, selectionEnd: 1 });
    await cdp.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 229 });
    await cdp.send('Input.insertText', { text: 'x' });
    await settle(page);
    assert.equal(await markdown(page), 'axb');
    await cdp.detach();
  });
});

describe('clicks in Chromium', () => {
  // [text, the word to press on (its first occurrence), where in it, selected]
  const WORDS = [
    ['foo_bar-baz', 'bar', 1, 'foo_bar'],
    ['слово123 x', 'ово', 1, 'слово123'],
    ['a 42nd b', '42', 1, '42nd'],
  ];
  for (const [text, word, into, selected] of WORDS) {
    it(`a double click in "${text}" selects "${selected}"`, async () => {
      await reload(page, text);
      const { x, y } = await page.evaluate(([w, k]) => {
        const node = document.querySelector('[data-block-id] .block').firstChild;
        const r = document.createRange();
        const at = node.data.indexOf(w) + k;
        r.setStart(node, at);
        r.setEnd(node, at + 1);
        const rect = r.getBoundingClientRect();
        return { x: rect.left + rect.width / 2, y: rect.top + rect.height / 2 };
      }, [word, into]);
      await page.mouse.dblclick(x, y);
      assert.equal(await page.evaluate(() => window.getSelection().toString()), selected);
    });
  }

  it('Ctrl held marks the editor, releasing it or leaving the window clears the mark', async () => {
    await reload(page, 'a');
    const marked = () => page.evaluate(() => document.querySelector('.editor').classList.contains('editor--ctrl'));
    await page.keyboard.down('Control');
    assert.equal(await marked(), true);
    await page.keyboard.up('Control');
    assert.equal(await marked(), false);
    await page.keyboard.down('Control');
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    assert.equal(await marked(), false);
    await page.keyboard.up('Control');
  });

  it('a click on the hint of an empty open toggle adds a child paragraph with the caret in it', async () => {
    await reload(page, '<details open>\n<summary>T</summary>\n\n</details>');
    await page.locator('[data-toggle-empty]').click();
    await settle(page);
    await page.keyboard.type('x');
    assert.equal(await markdown(page), '<details open>\n<summary>T</summary>\n\nx\n\n</details>');
  });

  // [document, the link's element, what open_url gets or null for a refusal]
  const paragraph = (href) => [`see [l](${href}) here`, '.block a'];
  const cell = (href) => [`| h |\n|---|\n| [l](${href}) |`, '.block--table td a'];
  const LINKS = [
    [paragraph('sub/b.md'), 'file:///docs/my%20notes/sub/b.md'],
    [paragraph('../x%20y.md'), 'file:///docs/x%20y.md'],
    [paragraph('https://example.test/p?q=1'), 'https://example.test/p?q=1'],
    [paragraph('/abs/c.md'), 'file:///abs/c.md'],
    [paragraph('mailto:a@b.test'), 'mailto:a@b.test'],
    [cell('https://example.test/cell'), 'https://example.test/cell'],
    [cell('sub/b.md'), 'file:///docs/my%20notes/sub/b.md'],
    [paragraph('run-me.sh'), null],
    [paragraph('launch.desktop'), null],
    [paragraph('-rf'), null],
    [paragraph('smb://host/share'), null],
    [cell('x.desktop'), null],
  ];
  for (const [[doc, link], opened] of LINKS) {
    it(`Ctrl+click on ${link} in ${JSON.stringify(doc)} ${opened ? `opens ${opened}` : 'is refused'}; a plain click opens nothing`, async () => {
      await reload(hosted, doc);
      await hosted.evaluate(() => (window.calls.length = 0));
      await hosted.locator(link).click();
      await settle(hosted);
      assert.deepEqual(await hosted.evaluate(() => window.calls), []);
      // A plain click puts the caret in a cell, which then shows its markdown: leave it first.
      await hosted.evaluate(() => document.activeElement?.blur());
      await settle(hosted);
      await hosted.locator(link).click({ modifiers: ['Control'] });
      await settle(hosted);
      assert.deepEqual(await hosted.evaluate(() => window.calls), opened ? [['open_url', { url: opened }]] : []);
      const toast = await hosted.evaluate(() => document.querySelector('.editor__toast')?.textContent ?? null);
      if (opened === null) assert.ok(toast, 'a refusal shows a toast');
    });
  }
});

describe('image clicks and menus in Chromium', () => {
  const openImages = async () => {
    await reload(page, 'one ![a](x.png) two ![b](x.png) three');
    await page.evaluate(() => {
      // The served image is one pixel: give it room for a press.
      if (!document.getElementById('big-images')) {
        const style = document.createElement('style');
        style.id = 'big-images';
        style.textContent = '.block img { width: 40px; height: 20px; }';
        document.head.append(style);
      }
    });
  };
  // The selected image's index, and how many outlines show.
  const selection = () =>
    page.evaluate(() => [window.__oradelEditorRuntime.ui().imageSelection?.imgIdx ?? null, document.querySelectorAll('.img-overlay').length]);

  it('a click on the second image selects it as image 1, a click on text clears it', async () => {
    await openImages();
    await page.locator('.block img').nth(1).click();
    await settle(page);
    assert.deepEqual(await selection(), [1, 1]);
    await page.locator('.block').first().click({ position: { x: 2, y: 2 } });
    await settle(page);
    assert.deepEqual(await selection(), [null, 0]);
    await page.locator('.block img').nth(1).click();
    await settle(page);
    assert.deepEqual(await selection(), [1, 1], 'selected again after being cleared');
  });

  it('a right click on the second image opens its menu as image 1 and clears the selection', async () => {
    await openImages();
    await page.locator('.block img').nth(1).click();
    await page.locator('.block img').nth(1).click({ button: 'right' });
    await settle(page);
    assert.equal(await page.locator('.ctx-menu').count(), 1);
    assert.equal(await page.evaluate(() => window.__oradelEditorRuntime.ui().openImageMenu.imgIdx), 1);
    assert.deepEqual(await selection(), [null, 0]);
  });

  it('a right click on plain text leaves the browser its menu', async () => {
    await reload(page, 'plain words');
    await page.evaluate(() => {
      window.menuPrevented = null;
      window.addEventListener('contextmenu', (e) => (window.menuPrevented = e.defaultPrevented), { once: true });
    });
    await page.locator('.block').first().click({ button: 'right' });
    assert.equal(await page.evaluate(() => window.menuPrevented), false);
  });

  // [action, image address, toast]
  const COPIES = [
    ['image', '/x.png', 'Image copied'],
    ['image', '/missing.png', 'Failed to copy image'],
    ['url', '/x.png', 'URL copied'],
    ['markdown', '/x.png', 'Markdown copied'],
  ];
  for (const [action, src, toast] of COPIES) {
    it(`copy ${action} of ${src} from the image menu shows "${toast}" and closes the menu`, async () => {
      await openImages();
      await page.locator('.block img').first().click({ button: 'right' });
      await settle(page);
      const clip = await page.evaluate(async ([a, s]) => {
        const rt = window.__oradelEditorRuntime;
        await window.harness.copyFromImageMenu(rt, a, { ...rt.ui().openImageMenu, src: s });
        return a === 'image' ? null : navigator.clipboard.readText();
      }, [action, src]);
      await settle(page);
      assert.equal(await page.locator('.editor__toast').textContent(), toast);
      assert.equal(await page.locator('.ctx-menu').count(), 0);
      if (action === 'url') assert.equal(clip, src);
      if (action === 'markdown') assert.equal(clip, `![a](${src})`);
    });
  }
});

describe('clipboard copies in Chromium', () => {
  it('copyText puts the text on the clipboard', async () => {
    const back = await page.evaluate(async () => {
      const ok = await window.harness.copyText('copied ✓');
      return [ok, await navigator.clipboard.readText()];
    });
    assert.deepEqual(back, [true, 'copied ✓']);
  });

  it('copyText falls back to the hidden text area without the clipboard interface', async () => {
    const result = await page.evaluate(async () => {
      const clipboard = navigator.clipboard;
      Object.defineProperty(navigator, 'clipboard', { value: undefined, configurable: true });
      let copied;
      const onCopy = (e) => (copied = document.activeElement.value);
      document.addEventListener('copy', onCopy);
      try {
        const ok = await window.harness.copyText('via area');
        return { ok, copied, areas: document.querySelectorAll('textarea').length };
      } finally {
        document.removeEventListener('copy', onCopy);
        Object.defineProperty(navigator, 'clipboard', { value: clipboard, configurable: true });
      }
    });
    assert.deepEqual(result, { ok: true, copied: 'via area', areas: 0 });
  });

  // [source, answer]: a PNG as fetched, a GIF re-encoded, an address that fails
  const GIF = 'data:image/gif;base64,R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==';
  const IMAGES = [
    ['/x.png', true],
    [GIF, true],
    ['/missing.png', false],
  ];
  for (const [src, answer] of IMAGES) {
    it(`copyImageBlob of ${src.slice(0, 24)} answers ${answer}`, async () => {
      const got = await page.evaluate(async (s) => {
        await navigator.clipboard.writeText('before');
        const ok = await window.harness.copyImageBlob(s);
        const items = await navigator.clipboard.read();
        return [ok, items.flatMap((i) => i.types)];
      }, src);
      assert.deepEqual(got, answer ? [true, ['image/png']] : [false, ['text/plain']]);
    });
  }
});
