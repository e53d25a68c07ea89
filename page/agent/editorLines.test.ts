import { describe, expect, it } from 'vitest';
import { flattenBlocks } from '../editor/model/blockTree';
import { DocumentStore } from '../editor/model/documentStore';
import { markdownToBlocks } from '../editor/markdown/markdownReader';
import { contentText } from '../editor/markdown/documentEdit';
import { readDocument } from '../editor/markdown/documentSource';
import { documentText } from '../editor/markdown/documentWriter';
import { blocksToMarkdown } from '../editor/markdown/markdownWriter';
import { editorReport } from './editorReport';
import { blockLineMap, linesOfBlocks, selectionLines, type BlockPoint } from './editorLines';

const DOC = [
  '# Title',
  '',
  'intro',
  '',
  '```js',
  'a',
  'b',
  '```',
  '',
  '| h1 | h2 |',
  '| :--- | :--- |',
  '| c | d |',
  '| e | f |',
  '',
  '<details open>',
  '<summary>T</summary>',
  '',
  'inner one',
  '',
  'inner two',
  '',
  '</details>',
  '',
  '* item',
  '',
  '    * nested',
  '',
  'end',
].join('\n');

// The same document as a file would have it: lines not a blank line apart, a toggle in its own form.
const FILE = [
  '# Title',
  'intro',
  'line a',
  '```js',
  'a',
  'b',
  '```',
  '| h1 | h2 |',
  '|---|---|',
  '| c | d |',
  '<details open><summary>T</summary>',
  'inner one',
  '',
  '',
  'inner two',
  '</details>',
  '* item',
  '  * nested',
  '',
  'end',
  '',
].join('\n');

describe('block lines in the written markdown', () => {
  const blocks = markdownToBlocks(DOC);
  const written = blocksToMarkdown(blocks);
  const lines = written.split('\n');
  const map = blockLineMap({ blocks, source: null });
  const byContent = (content: string) => flattenBlocks(blocks).find((b) => b.content === content)!.id;
  const tableId = blocks.find((b) => b.type === 'table')!.id;
  const at = (blockId: string, line = 0, row: number | null = null): BlockPoint => ({ blockId, line, row });

  it('the fixture is written back as read', () => {
    expect(written).toBe(DOC);
  });

  it("every block's own text stands on the line the map gives", () => {
    for (const block of flattenBlocks(blocks)) {
      if (block.type === 'table') continue;
      const firstLine = block.content.split('\n')[0];
      expect(lines[map.get(block.id)!.text - 1], block.content).toContain(firstLine);
    }
  });

  it.each([
    ['a heading on the first line', at(byContent('Title')), at(byContent('Title')), { start: 1, end: 1, count: 1 }],
    ['the second line of a code block', at(byContent('a\nb'), 1), at(byContent('a\nb'), 1), { start: 7, end: 7, count: 1 }],
    ['from the paragraph into the code', at(byContent('intro')), at(byContent('a\nb'), 1), { start: 3, end: 7, count: 5 }],
    ['a table row after the alignment row', at(tableId, 0, 2), at(tableId, 0, 2), { start: 13, end: 13, count: 1 }],
    ['the header row of a table', at(tableId, 0, 0), at(tableId, 0, 0), { start: 10, end: 10, count: 1 }],
    ['a toggle title', at(byContent('T')), at(byContent('T')), { start: 16, end: 16, count: 1 }],
    ['inside a toggle', at(byContent('inner one')), at(byContent('inner two')), { start: 18, end: 20, count: 3 }],
    ['a nested list item', at(byContent('nested')), at(byContent('nested')), { start: 26, end: 26, count: 1 }],
    ['after everything', at(byContent('end')), at(byContent('end')), { start: 28, end: 28, count: 1 }],
    ['ends given in reverse order', at(byContent('end')), at(byContent('Title')), { start: 1, end: 28, count: 28 }],
    [
      'up to the end of the code block',
      at(byContent('intro')),
      { ...at(byContent('a\nb')), atEnd: true },
      { start: 3, end: 8, count: 6 },
    ],
    [
      'a line offset past the block stays inside it',
      at(byContent('intro'), 5),
      at(byContent('intro'), 5),
      { start: 3, end: 3, count: 1 },
    ],
  ])('%s', (_name, start, end, expected) => {
    expect(selectionLines(map, start, end)).toEqual(expected);
  });

  it('a block that is not in the document gives no lines', () => {
    expect(selectionLines(map, at('missing'), at(byContent('end')))).toBeNull();
    expect(selectionLines(map, null, null)).toBeNull();
  });

  it('children of a collapsed toggle still count, as the writer writes them', () => {
    const collapsed = markdownToBlocks(DOC.replace('<details open>', '<details>'));
    const endId = collapsed[collapsed.length - 1].id;
    expect(blockLineMap({ blocks: collapsed, source: null }).get(endId)!.first).toBe(28);
  });
});

describe('lines of the selected blocks only', () => {
  it('gives for any two blocks what the whole map gives, and nothing for ids not in the document', () => {
    const doc = readDocument(DOC);
    const map = blockLineMap(doc);
    const ids = flattenBlocks(doc.blocks).map((b) => b.id);
    for (const a of ids)
      for (const b of ids)
        expect(linesOfBlocks(doc, [a, b])).toEqual(
          new Map([
            [a, map.get(a)],
            [b, map.get(b)],
          ]),
        );
    expect(linesOfBlocks(doc, ['missing', ids[1]])).toEqual(new Map([[ids[1], map.get(ids[1])]]));
    expect(linesOfBlocks(doc, [])).toEqual(new Map());
  });

  // The counts are kept by block object: an edit that adds or removes lines must move everything after it.
  it.each<[string, (s: DocumentStore, id: (c: string) => string) => void]>([
    ['a code block gains a line', (s, id) => s.updateContent(id('a\nb'), 'a\nb\nc')],
    ['a toggle child gains a line', (s, id) => s.updateContent(id('inner one'), 'inner\none')],
    ['a table cell is changed', (s) => s.updateTableCell(s.blocks.find((b) => b.type === 'table')!.id, 2, 0, 'x')],
    ['a toggle is collapsed', (s, id) => s.toggleCollapsed(id('T'))],
    ['a block is split', (s, id) => void s.splitBlock(id('intro'), 2, 'p')],
    ['a block is removed', (s, id) => s.remove(id('intro'))],
  ])('the selection after %s is on the line the written text has', (_name, edit) => {
    const read = readDocument(FILE);
    const s = new DocumentStore();
    s.replaceAll(read.blocks, null, read.source);
    s.observe();
    const id = (content: string) => flattenBlocks(s.blocks).find((b) => b.content === content)!.id;
    const selected = (blockId: string) => ({
      text: 'x',
      blockType: 'p',
      blockIndex: 0,
      endBlockIndex: 0,
      start: { blockId, line: 0, row: null },
      end: { blockId, line: 0, row: null },
    });
    const endId = id('end');
    editorReport(s.blocks, null, null, selected(endId), s.source);
    edit(s, id);
    s.observe();
    const report = editorReport(s.blocks, null, null, selected(endId), s.source);
    const lines = documentText({ blocks: s.blocks, source: s.source }).split('\n');
    expect(contentText(report.document)).toBe(lines.join('\n'));
    expect(report.selectionStartLine).toBe(lines.lastIndexOf('end') + 1);
    expect(report.selectionStartLine).toBe(blockLineMap({ blocks: s.blocks, source: s.source }).get(endId)!.first);
  });
});

describe('the lines of a file in its own form', () => {
  it("are the file's lines, before and after edits", () => {
    const read = readDocument(FILE);
    const s = new DocumentStore();
    s.replaceAll(read.blocks, null, read.source);
    s.observe();
    const check = () => {
      const doc = { blocks: s.blocks, source: s.source };
      const lines = documentText(doc).split('\n');
      const map = blockLineMap(doc);
      for (const block of flattenBlocks(s.blocks)) {
        if (block.type === 'table' || block.content === '') continue;
        const own = block.content.split('\n')[0];
        expect(lines[map.get(block.id)!.text - 1], own).toContain(own);
      }
    };
    check();
    expect(blockLineMap(read).get(s.blocks.find((b) => b.content === 'end')!.id)!.first).toBe(
      FILE.split('\n').indexOf('end') + 1,
    );
    s.updateContent(s.blocks.find((b) => b.content === 'line a')!.id, 'line a\nwith a second line');
    s.observe();
    check();
    s.remove(s.blocks.find((b) => b.content === 'intro')!.id);
    s.observe();
    check();
  });
});
