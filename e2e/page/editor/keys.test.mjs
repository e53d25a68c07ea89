// Keyboard, typing, clicks, paste and clipboard of the block editor in real
// Chromium: real key and mouse events through the protocol.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { startHarness } from './harness.mjs';
import { KEY_CASES } from './keyCases.mjs';
import { clipboardText, rowsShownAndFresh, runStep, settle } from './sessions/chromiumEngine.mjs';
import { probeScript } from './sessions/probeBundle.mjs';

// The selection across blocks is drawn by the page's own listeners, mounted as the app mounts them.
const EXTRA = {
  'shell/testing/frameShortcuts.tsx': ['mountFrameShortcuts'],
  'agent/selectionListeners.ts': ['installSelectionListeners'],
};

let harness;
let shared;
before(async () => {
  harness = await startHarness({ extraExports: EXTRA });
  shared = await open('');
  await shared.context().grantPermissions(['clipboard-read', 'clipboard-write']);
});
after(async () => {
  await harness?.close();
});

async function open(markdown, options) {
  const page = await harness.open(markdown, options);
  // The probe places the table's clicks and drags at characters.
  await page.evaluate((probe) => (0, eval)(probe), await probeScript());
  await page.evaluate(() => {
    window.harness.mountFrameShortcuts(window.ed);
    window.harness.installSelectionListeners({ blocks: () => window.ed.api().blocks, select() {}, hidePopup() {}, clearSelection() {} });
    const outside = document.createElement('button');
    outside.id = 'outside';
    outside.textContent = 'outside';
    document.body.prepend(outside);
    window.ed.flushRendering();
  });
  return page;
}

// The shared page with a new document (a fresh history), nothing focused.
async function reload(markdown) {
  await shared.evaluate((md) => {
    document.activeElement?.blur();
    window.getSelection()?.removeAllRanges();
    window.ed.load(md);
  }, markdown);
  await settle(shared);
  await shared.evaluate(() => window.ed.flushRendering());
  return shared;
}

async function run(page, steps) {
  for (const step of steps) await runStep(page, step);
}

const markdown = (page) => page.evaluate(() => window.ed.markdown());

describe('typing sessions in Chromium', () => {
  for (const c of KEY_CASES) {
    it(c.name, { skip: c.window ? 'the real window only' : false }, async () => {
      const page = await reload(c.seed);
      await run(page, c.steps);
      assert.equal(await markdown(page), c.md);
      if (c.clip !== undefined) assert.equal(await clipboardText(page), c.clip);
      if (c.then) {
        await run(page, c.then);
        assert.equal(await markdown(page), c.md2);
      }
      const { shown, fresh } = await rowsShownAndFresh(page);
      assert.deepEqual(shown, fresh, 'the rows as a fresh render shows them');
    });
  }
});

// The caret corrections wait for the next frame; a key pressed before it must
// still land where the correction puts the caret. Frames are held back here so
// the keys surely come first.
describe('keys pressed before the next frame', () => {
  const cases = [
    { name: 'a character after a typed prefix goes before the text', seed: 'Notes', at: [0, 'start'], keys: ['#', '#', ' ', 'X'], md: '## XNotes' },
    { name: 'a character after a typed prefix in a bullet item goes before its text', seed: '* item one', at: [0, 'start'], keys: ['1', '.', ' ', 'Z'], md: '1. Zitem one' },
    { name: 'a character after a join by Backspace goes at the join', seed: 'Hello\n\nWorld', at: [1, 'start'], keys: ['Backspace', '-'], md: 'Hello-World' },
    { name: 'a character after a list item became a paragraph goes at its start', seed: '* abc', at: [0, 'start'], keys: ['Backspace', '|'], md: '|abc' },
  ];
  for (const c of cases) {
    it(c.name, async () => {
      const page = await reload(c.seed);
      await run(page, [{ at: c.at }]);
      await page.evaluate(() => {
        window.realFrame = window.requestAnimationFrame;
        window.heldFrames = 0;
        window.requestAnimationFrame = (cb) => {
          window.heldFrames++;
          return setTimeout(() => {
            window.heldFrames--;
            window.realFrame(cb);
          }, 400);
        };
      });
      try {
        for (const key of c.keys) await page.keyboard.press(key);
      } finally {
        await page.evaluate(() => {
          window.requestAnimationFrame = window.realFrame;
        });
      }
      await page.waitForFunction(() => window.heldFrames === 0);
      await settle(page);
      assert.equal(await markdown(page), c.md);
    });
  }
});

describe('refused typing in Chromium', () => {
  it('a block holding only an image takes no typed text', async () => {
    const page = await reload('![i](x.png)\n\nb');
    await page.evaluate(() => {
      const el = document.querySelector('[data-block-id] .block');
      el.focus();
      window.getSelection().collapse(el, el.childNodes.length);
    });
    await page.keyboard.type('xy');
    await settle(page);
    assert.equal(await markdown(page), '![i](x.png)\n\nb');
  });
});

describe('edits on the rendered face in Chromium', () => {
  it('a composition over a bold word types bold text', async () => {
    const page = await reload('a **bold** b');
    await run(page, [{ dblclick: [0, 3] }]);
    const cdp = await page.context().newCDPSession(page);
    try {
      await cdp.send('Input.imeSetComposition', { text: '\u00b4', selectionStart: 1, selectionEnd: 1 });
      await cdp.send('Input.insertText', { text: '\u00e9' });
    } finally {
      await cdp.detach();
    }
    await settle(page);
    assert.equal(await markdown(page), 'a **\u00e9** b');
  });

  // [key, caret after the paragraph's child, answer to the question, file afterwards]
  const IMAGE_CASES = [
    ['Backspace', 2, true, 'pic  after'],
    ['Backspace', 2, false, 'pic ![](x.png) after'],
    ['Delete', 1, true, 'pic  after'],
    ['Delete', 1, false, 'pic ![](x.png) after'],
  ];
  for (const [key, child, answer, md] of IMAGE_CASES) {
    it(`${key} beside an image asks, and the image goes whole or stays (${answer ? 'yes' : 'no'})`, async () => {
      const page = await reload('pic ![](x.png) after');
      // A click beside an image may land on it: the caret is put between the paragraph's children.
      await page.evaluate((at) => {
        const el = document.querySelector('[data-block-id] .block');
        el.focus();
        window.getSelection().collapse(el, at);
      }, child);
      const asked = new Promise((resolve) => {
        page.once('dialog', (d) => {
          resolve(d.type());
          void (answer ? d.accept() : d.dismiss());
        });
      });
      await page.keyboard.press(key);
      assert.equal(await asked, 'confirm');
      await settle(page);
      assert.equal(await markdown(page), md);
    });
  }
});
