// Selection tracking on the editor's markup in real Chromium: drags across
// blocks drawn by the editor (caret from point, the highlight registry) as the
// agent section follows them, the kept highlight, and
// the lines a report gives, on a static fixture of the block editor's rows.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, beforeEach, describe, it } from 'node:test';
import { launchChromium } from './chromium.mjs';
import { bundlePageExports } from './bundlePage.mjs';

const DOC = ['first paragraph', '```js\nconst a = 1;\nconst b = 2;\n```', 'fourth paragraph', '| h | i |\n| :--- | :--- |\n| c | d |', 'sixth'].join('\n\n');

const PAGE = `<!doctype html><meta charset="utf-8">
<style>body { font: 16px sans-serif; margin: 20px; } .block { padding: 4px 0; min-height: 20px; } pre { margin: 0; }</style>
<input id="outside" value="elsewhere">
<div class="editor"><div class="editor__inner" id="inner"></div></div>
<div class="selection-popup" style="position: fixed; right: 10px; top: 10px; width: 80px; height: 30px; background: #333"></div>
<script type="module">
  import { installAcrossBlocks, installSelectionListeners, editorReport, markdownToBlocks, documentMarkdown } from '/agent.mjs';
  const blocks = markdownToBlocks(${JSON.stringify(DOC)});
  const tags = { p: 'p', code: 'pre', table: 'div' };
  const inner = document.getElementById('inner');
  for (const b of blocks) {
    const row = document.createElement('div');
    row.dataset.blockId = b.id;
    const el = document.createElement(tags[b.type] ?? 'div');
    el.className = 'block block--' + b.type;
    el.dataset.blockId = b.id;
    if (b.type === 'table') {
      el.innerHTML = '<table>' + b.rows.map((r) => '<tr>' + r.map((c) => '<td contenteditable="true">' + c + '</td>').join('') + '</tr>').join('') + '</table>';
    } else {
      const text = document.createElement('div');
      text.className = 'block__text';
      text.contentEditable = 'true';
      text.textContent = b.content;
      el.append(text);
    }
    row.append(el);
    inner.append(row);
  }
  window.log = [];
  window.state = { selection: null, popup: null };
  installAcrossBlocks(() => blocks);
  installSelectionListeners({
    blocks: () => blocks,
    select: (s, p) => { window.state = { selection: s, popup: p }; window.log.push('select'); },
    hidePopup: () => { window.state.popup = null; window.log.push('hide'); },
    clearSelection: () => { window.state.selection = null; window.log.push('clear'); },
  });
  window.report = () => editorReport(blocks, '/docs/n.md', null, window.state.selection);
  window.markdown = () => documentMarkdown(blocks);
  window.ready = true;
</script>`;

function serve(files) {
  const server = createServer((req, res) => {
    const file = files[new URL(req.url, 'http://127.0.0.1').pathname];
    res.writeHead(file ? 200 : 404, { 'content-type': file ? file[0] : 'text/plain', 'cache-control': 'no-store' });
    res.end(file ? file[1] : 'not found');
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

describe('selection tracking on the editor markup', () => {
  let dir, server, browser, page;

  // The viewport point of a character of a block's text.
  const charAt = (index, offset) =>
    page.evaluate(([index, offset]) => {
      const text = document.querySelectorAll('.editor .block')[index].querySelector('.block__text').firstChild;
      const r = document.createRange();
      r.setStart(text, offset);
      r.setEnd(text, offset + 1);
      const box = r.getBoundingClientRect();
      return { x: box.left + 1, y: box.top + box.height / 2 };
    }, [index, offset]);
  // The highlight's text: its ranges (one per block it touches) in order.
  const highlight = (name) =>
    page.evaluate((name) => {
      const h = CSS.highlights.get(name);
      return h ? [...h].map((r) => r.toString()).join('') : null;
    }, name);
  const drag = async (from, ...to) => {
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    for (const p of to) await page.mouse.move(p.x, p.y, { steps: 4 });
  };

  before(async () => {
    dir = mkdtempSync(join(tmpdir(), 'oradel-selection-'));
    const bundle = await bundlePageExports(
      {
        'editor/selection/acrossBlocks.ts': ['installAcrossBlocks'],
        'agent/selectionListeners.ts': ['installSelectionListeners'],
        'agent/editorReport.ts': ['editorReport'],
        'editor/markdown/markdownReader.ts': ['markdownToBlocks'],
        'editor/markdown/markdownWriter.ts': ['documentMarkdown'],
      },
      dir,
      { name: 'agent.mjs', platform: 'browser' },
    );
    server = await serve({ '/': ['text/html', PAGE], '/agent.mjs': ['text/javascript', readFileSync(bundle)] });
    const home = join(dir, 'home');
    browser = await launchChromium(home);
  });

  beforeEach(async () => {
    page?.close();
    page = await browser.newPage();
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await page.waitForFunction(() => window.ready === true);
  });

  after(async () => {
    await browser?.close();
    server?.close();
    rmSync(dir, { recursive: true, force: true });
  });

  it('a drag across blocks is drawn as a highlight and reported with its lines in the written markdown', async () => {
    await drag(await charAt(0, 6), await charAt(0, 9), await charAt(2, 6));
    assert.equal(await page.evaluate(() => document.getSelection().rangeCount), 0, 'the document selection is emptied');
    assert.match(await highlight('editor-cross-select'), /^paragraphconst a = 1;\nconst b = 2;fourth$/);
    await page.mouse.up();
    const { selection, popup } = await page.evaluate(() => window.state);
    // The selected blocks' markdown, as copy gives it.
    assert.equal(selection.text, 'paragraph\n\n```js\nconst a = 1;\nconst b = 2;\n```\n\nfourth');
    assert.deepEqual([selection.blockType, selection.blockIndex, selection.endBlockIndex], ['p', 0, 2]);
    assert.ok(popup.y > 0 && popup.x > 0);
    const report = await page.evaluate(() => window.report());
    const lines = (await page.evaluate(() => window.markdown())).split('\n');
    assert.deepEqual([report.selectionStartLine, report.selectionEndLine, report.selectionLineCount], [1, 8, 8]);
    assert.equal(lines[report.selectionEndLine - 1], 'fourth paragraph');
  });

  it('moving back into the first block ends the highlight; a press on the popup keeps a shown one', async () => {
    await drag(await charAt(0, 2), await charAt(2, 3));
    assert.notEqual(await highlight('editor-cross-select'), null);
    await page.mouse.move(...Object.values(await charAt(0, 8)), { steps: 3 });
    assert.equal(await highlight('editor-cross-select'), null);
    await page.mouse.move(...Object.values(await charAt(4, 3)), { steps: 3 });
    await page.mouse.up();
    const shown = await highlight('editor-cross-select');
    assert.ok(shown?.endsWith('six'), shown);

    const popup = await page.locator('.selection-popup').boundingBox();
    await page.mouse.click(popup.x + 5, popup.y + 5);
    assert.equal(await highlight('editor-cross-select'), shown, 'choosing a prompt keeps the selection');
    await page.mouse.click(5, 400);
    assert.equal(await highlight('editor-cross-select'), null);
  });

  it('a press inside a table starts no drag across blocks', async () => {
    const cell = await page.locator('td').first().boundingBox();
    await drag({ x: cell.x + 2, y: cell.y + cell.height / 2 }, await charAt(4, 2));
    await page.mouse.up();
    assert.equal(await highlight('editor-cross-select'), null);
  });

  it('a selection inside one block gives its line, its type and a popup above it', async () => {
    await page.evaluate(() => {
      const text = document.querySelectorAll('.editor .block')[1].querySelector('.block__text').firstChild;
      const r = document.createRange();
      r.setStart(text, 19);
      r.setEnd(text, 24);
      document.getSelection().addRange(r);
      document.dispatchEvent(new MouseEvent('mouseup', { bubbles: true }));
    });
    const { selection, popup } = await page.evaluate(() => window.state);
    assert.equal(selection.text, 'b = 2');
    assert.equal(selection.blockType, 'pre');
    const box = await page.evaluate(() => document.getSelection().getRangeAt(0).getBoundingClientRect().toJSON());
    assert.deepEqual([popup.x, popup.y], [box.left + box.width / 2, box.top - 8]);
    const report = await page.evaluate(() => window.report());
    assert.deepEqual([report.selectionStartLine, report.selectionEndLine], [5, 5], 'the second line of the code');
    assert.equal(report.workspaceFolder, '/docs');
  });

  it('keeps a highlight of the selection while the focus is outside the editor', async () => {
    await page.locator('.block__text').first().click();
    await page.evaluate(() => {
      const text = document.querySelector('.block__text').firstChild;
      document.getSelection().setBaseAndExtent(text, 0, text, 5);
    });
    await page.locator('#outside').focus();
    assert.equal(await highlight('editor-selection-keep'), 'first');
    await page.locator('.block__text').nth(2).focus();
    assert.equal(await highlight('editor-selection-keep'), null);
  });
});
