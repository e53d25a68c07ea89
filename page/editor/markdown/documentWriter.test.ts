// A save writes the file's own text for every block the user did not touch:
// same(text, edit, written) for each construct that the writer's form would
// change, with the edits made as the editor makes them.
import { describe, expect, it } from 'vitest';
import { newBlock } from '../model/block';
import { DocumentStore } from '../model/documentStore';
import { readDocument, sourceOfWritten } from './documentSource';
import { documentText, fragmentText } from './documentWriter';
import { markdownToBlocks } from './markdownReader';
import { sameBlockLists } from './sameBlocks';

type Edit = (store: DocumentStore) => void;

function opened(text: string): DocumentStore {
  const { blocks, source } = readDocument(text);
  const store = new DocumentStore();
  store.replaceAll(blocks, null, source);
  store.observe();
  return store;
}

const written = (store: DocumentStore) => documentText({ blocks: store.blocks, source: store.source });

// The top-level block holding `text` in its content.
function idOf(store: DocumentStore, text: string): string {
  const block = store.blocks.find((b) => b.content.includes(text));
  if (!block) throw new Error(`no block holds ${JSON.stringify(text)}`);
  return block.id;
}

const replaceIn =
  (text: string, by: string): Edit =>
  (s) => {
    const id = idOf(s, text);
    const block = s.blocks.find((b) => b.id === id)!;
    s.updateContent(id, block.content.replace(text, by));
  };

function same(text: string, edit: Edit, expected: string) {
  const store = opened(text);
  edit(store);
  store.observe();
  const out = written(store);
  expect(out).toBe(expected);
  // The file holds the document: what was written reads as the blocks edited.
  expect(sameBlockLists(markdownToBlocks(out), store.blocks)).toBe(true);
  return store;
}

describe('a save keeps the file’s own text of untouched blocks', () => {
  const cases: [string, string, Edit, string][] = [
    [
      'a wrapped paragraph with one line edited',
      'Line one of it\n  line two here\nline three\n',
      replaceIn('two', '2'),
      'Line one of it\n  line 2 here\nline three\n',
    ],
    ['a setext heading’s text edited', 'Title\n=====\n\nBody\n', replaceIn('Title', 'New title'), 'New title\n=====\n\nBody\n'],
    [
      'a front-matter key edited',
      '---\ntitle: A\ndate: 2020\n---\n\n# Head\n',
      replaceIn('title: A', 'title: B'),
      '---\ntitle: B\ndate: 2020\n---\n\n# Head\n',
    ],
    ['a quote line edited', '> one\n> two\n\nafter\n', replaceIn('two', '2'), '> one\n> 2\n\nafter\n'],
    ['a nested list item edited', '- a\n  - b\n  - c\n- d\n', replaceIn('- b', '- bee'), '- a\n  - bee\n  - c\n- d\n'],
    ['a starred list nested by two spaces', '* a\n  * b\n* c\n', replaceIn('b', 'bee'), '* a\n  * bee\n* c\n'],
    ['a numbered list keeps its numbers', '3. three\n4. four\n', replaceIn('four', 'vier'), '3. three\n4. vier\n'],
    [
      'an HTML block beside an edited paragraph',
      '<div align="center">\n    <img src="x.png">\n</div>\n\nText here\n',
      replaceIn('Text', 'Words'),
      '<div align="center">\n    <img src="x.png">\n</div>\n\nWords here\n',
    ],
    [
      'a two-line link definition beside an edit',
      '[ref]: https://x.org\n  "Title"\n\nSee [ref] now.\n',
      replaceIn('now', 'then'),
      '[ref]: https://x.org\n  "Title"\n\nSee [ref] then.\n',
    ],
    ['a hard line break', 'first  \nsecond\n', replaceIn('first', 'one'), 'one  \nsecond\n'],
    [
      'a table beside an edit is not laid out anew',
      '|a|b|\n|-|-|\n\n| x | y |\n|---|--|\n|1|2|\n\nend\n',
      replaceIn('end', 'fin'),
      '|a|b|\n|-|-|\n\n| x | y |\n|---|--|\n|1|2|\n\nfin\n',
    ],
    ['a CRLF file', '# A\r\n\r\nline one\r\nline two\r\n', replaceIn('two', '2'), '# A\r\n\r\nline one\r\nline 2\r\n'],
    ['a file with a byte-order mark', '\uFEFF# A\n\nb\n', replaceIn('b', 'bee'), '\uFEFF# A\n\nbee\n'],
    ['a file without a final line break', 'a\n\nb', replaceIn('a', 'aa'), 'aa\n\nb'],
    [
      'a code block edited keeps its fence and language',
      '~~~ not a fence\n\n````js\nlet a = 1;\n````\n',
      replaceIn('1', '2'),
      '~~~ not a fence\n\n````js\nlet a = 2;\n````\n',
    ],
    [
      'a block moved by the grip',
      '# H\n\none\ntwo\nthree\n',
      (s) => s.move(idOf(s, 'three'), idOf(s, 'one'), 'before'),
      '# H\n\nthree\n\none\ntwo\n',
    ],
    ['a block turned into another type', 'a\nb\nc\n', (s) => s.changeType(idOf(s, 'b'), 'h2'), 'a\n\n## b\n\nc\n'],
    ['a block indented', '* a\n* b\n\npara\n', (s) => s.indent(idOf(s, 'b')), '* a\n    * b\n\npara\n'],
    [
      'blocks pasted between untouched ones',
      'one\n\ntwo\n',
      (s) => s.insertBlocks(idOf(s, 'one'), 'after', [newBlock('p', 'x'), newBlock('h2', 'y')]),
      'one\n\nx\n\n## y\n\ntwo\n',
    ],
    ['a block deleted between two paragraphs', 'p1\n\np2\n\np3\n', (s) => s.remove(idOf(s, 'p2')), 'p1\n\np3\n'],
    ['an item deleted from a tight list', '* a\n* b\n* c\n', (s) => s.remove(idOf(s, 'b')), '* a\n* c\n'],
    [
      'an item added to a tight list',
      '* a\n* b\n\nafter\n',
      (s) => s.insertBlocks(idOf(s, 'b'), 'after', [newBlock('ul', 'c')]),
      '* a\n* b\n* c\n\nafter\n',
    ],
    [
      'a block after an unclosed fence closes it',
      'text\n\n```\ncode',
      (s) => s.insertBlocks(idOf(s, 'code'), 'after', [newBlock('p', 'new')]),
      'text\n\n```\ncode\n```\n\nnew',
    ],
    ['a to-do ticked', '- [ ] one\n- [ ] two\n', (s) => s.toggleChecked(idOf(s, 'two')), '- [ ] one\n- [x] two\n'],
  ];
  it.each(cases)('%s', (_name, text, edit, expected) => {
    same(text, edit, expected);
  });

  it.each([
    ['CRLF, BOM, blanks around', '\uFEFF\r\n\r\n# A\r\n* b\r\n\r\n\r\n  text  \r\n\r\n'],
    ['only blanks', '\n \n\t\n'],
    ['empty', ''],
    ['a lone CR inside a line', 'a\rb\n\nc'],
    ['an unclosed toggle', '<details>\n<summary>T</summary>\n\ninside\n\n'],
  ])('writes an untouched file back byte for byte: %s', (_name, text) => {
    expect(written(opened(text))).toBe(text);
  });

  it('writes the bytes read again after the edits are undone, and after typing back what was there', () => {
    const text = 'Intro\nwrapped\n\n* a\n* b\r\n';
    const store = opened(text);
    replaceIn('wrapped', 'changed')(store);
    store.observe();
    store.remove(idOf(store, 'a'));
    store.observe();
    expect(written(store)).not.toBe(text);
    store.undo();
    store.undo();
    expect(written(store)).toBe(text);
    replaceIn('Intro', 'Intr')(store);
    store.observe();
    replaceIn('Intr', 'Intro')(store);
    store.observe();
    expect(written(store)).toBe(text);
  });

  it('takes a text written under a new name as the source of the blocks held, history and all', () => {
    const store = opened('* a\n* b\n');
    store.insertBlocks(idOf(store, 'b'), 'after', [newBlock('h2', 'new')]);
    store.observe();
    const text = written(store);
    expect(text).toBe('* a\n* b\n\n## new\n');
    const ids = store.blocks.map((b) => b.id);
    store.adoptSource(sourceOfWritten(store.blocks, text)!);
    expect(store.blocks.map((b) => b.id)).toEqual(ids);
    replaceIn('new', 'newer')(store);
    store.observe();
    expect(written(store)).toBe('* a\n* b\n\n## newer\n');
    expect(sourceOfWritten(store.blocks, 'something else')).toBeNull();
  });

  it('copies whole blocks as the file has them, line feeds only', () => {
    const store = opened('* a\r\n  * b\r\n\r\nend\r\n');
    expect(fragmentText(store.blocks.slice(0, 2), store.source)).toBe('* a\n  * b');
  });
});
