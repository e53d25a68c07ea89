import { describe, expect, it } from 'vitest';
import { newBlock, type Block } from '../model/block';
import { flattenBlocks } from '../model/blockTree';
import { DocumentStore } from '../model/documentStore';
import { markdownToBlocks } from './markdownReader';
import { blockMarkdown, blocksToMarkdown, documentMarkdown } from './markdownWriter';

const b = newBlock;

describe('blocksToMarkdown', () => {
  it('writes the worked example line for line', () => {
    const list: Block[] = [
      b('h1', 'Plan'),
      b('p', 'Some **bold** text'),
      b('ul', 'one'),
      b('ul', 'two', { indent: 1 }),
      b('ol', 'first'),
      b('ol', 'second', { indent: 1 }),
      b('todo', 'done', { checked: true }),
      b('toggle', 'More', { children: [b('p', 'inside'), b('code', 'x = 1\n  y = 2')] }),
      b('toggle', 'Closed', { collapsed: true }),
      b('quote', 'A quote', { indent: 1 }),
      b('callout', 'Note'),
      b('divider', '', { indent: 2 }),
      b('table', '', { rows: [['Name', 'Qty'], ['a|b', '2'], ['c']], align: ['left', 'right'] }),
    ];
    const lines = blocksToMarkdown(list).split('\n');
    expect(lines).toEqual([
      '# Plan',
      '',
      'Some **bold** text',
      '',
      '* one',
      '',
      '    * two',
      '',
      '1. first',
      '',
      '    1. second',
      '',
      '- [x] done',
      '',
      '<details open>',
      '<summary>More</summary>',
      '',
      'inside',
      '',
      '```',
      'x = 1',
      '  y = 2',
      '```',
      '',
      '</details>',
      '',
      '<details>',
      '<summary>Closed</summary>',
      '',
      '',
      '',
      '</details>',
      '',
      '    <blockquote>A quote</blockquote>',
      '',
      '<aside>Note</aside>',
      '',
      '---',
      '',
      '| Name | Qty |',
      '| :--- | ---: |',
      '| a\\|b | 2 |',
      '| c |  |',
    ]);
    expect(lines).toHaveLength(43);
  });

  it.each<[string, Block[], string]>([
    ['empty list', [], ''],
    ['one empty paragraph', [b('p', '')], ''],
    ['empty heading keeps its space', [b('h2', '')], '## '],
    ['empty bullet', [b('ul', '')], '* '],
    ['empty to-do', [b('todo', '')], '- [ ] '],
    ['numbered items are all 1.', [b('ol', 'a'), b('ol', 'b', { indent: 1 }), b('ol', 'c')], '1. a\n\n    1. b\n\n1. c'],
    ['divider ignores indent', [b('divider', '', { indent: 3 })], '---'],
    ['indented paragraph', [b('p', 'x', { indent: 2 })], '        x'],
    ['table without rows adds only blank lines', [b('p', 'a'), b('table', '', { rows: [] }), b('p', 'b')], 'a\n\n\n\nb'],
    [
      'ragged table is filled',
      [b('table', '', { rows: [['a', 'b'], ['1', '2', '3'], ['x']], align: ['center'] })],
      '| a | b |  |\n| :---: | :--- | :--- |\n| 1 | 2 | 3 |\n| x |  |  |',
    ],
    ['backslash before a bar in a cell', [b('table', '', { rows: [['a\\|b']] })], '| a\\\\|b |\n| :--- |'],
    [
      'toggle with children ignores its body',
      [b('toggle', 'T', { children: [b('p', 'c')], body: 'lost' })],
      '<details open>\n<summary>T</summary>\n\nc\n\n</details>',
    ],
    [
      'collapsed toggle writes its body',
      [b('toggle', 'T', { collapsed: true, body: 'note' })],
      '<details>\n<summary>T</summary>\n\nnote\n\n</details>',
    ],
    [
      'nested toggles start at the margin',
      [b('toggle', 'A', { children: [b('toggle', 'B', { children: [] })] })],
      '<details open>\n<summary>A</summary>\n\n<details open>\n<summary>B</summary>\n\n\n\n</details>\n\n</details>',
    ],
    ['code keeps its language', [b('code', 'print(1)', { lang: 'python' })], '```python\nprint(1)\n```'],
    ['code holding a fence gets a longer one', [b('code', 'a\n```\nb\n````')], '`````\na\n```\nb\n````\n`````'],
    ['multi-line quote', [b('quote', 'one\ntwo', { indent: 1 })], '    <blockquote>one\ntwo</blockquote>'],
  ])('%s', (_name, list, text) => {
    expect(blocksToMarkdown(list)).toBe(text);
  });

  it.each<[string, Block, string]>([
    ['numbered marker in a paragraph', b('p', '2. x'), '2\\. x'],
    ['heading marker in a paragraph', b('p', '# x'), '\\# x'],
    ['fence in a paragraph', b('p', '```'), '\\```'],
    ['toggle tag in a paragraph', b('p', '<details open>'), '\\<details open>'],
    ['divider in a paragraph', b('p', '***'), '\\***'],
    ['quote mark in a paragraph', b('p', '> x'), '\\> x'],
    ['table line in a paragraph', b('p', '| a |'), '\\| a |'],
    ['callout form in a paragraph', b('p', '<aside>x</aside>'), '\\<aside>x</aside>'],
    ['escaped form in a paragraph escapes again', b('p', '\\# x'), '\\\\# x'],
    ['check box in a bullet', b('ul', '[ ] x'), '* \\[ ] x'],
    ['plain text is left alone', b('p', '#tag and - dash'), '#tag and - dash'],
    ['a dash item stays as written', b('p', '- x'), '- x'],
    ['heading content needs no escape', b('h1', '# x'), '# # x'],
  ])('escapes: %s', (_name, block, text) => {
    expect(blocksToMarkdown([block])).toBe(text);
  });

  it('ignores ids: equal lists with other ids give the same text', () => {
    const make = () => [b('p', 'a'), b('toggle', 't', { children: [b('ul', 'x')] })];
    expect(blocksToMarkdown(make())).toBe(blocksToMarkdown(make()));
  });
});

describe('the kept markdown of the open document', () => {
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
    '',
    '<details open>',
    '<summary>T</summary>',
    '',
    'inner one',
    '',
    '<details>',
    '<summary>deep</summary>',
    '',
    'deepest',
    '',
    '</details>',
    '',
    '</details>',
    '',
    '* item',
    '',
    '    * nested',
    '',
    '1. one',
    '',
    '- [ ] task',
    '',
    'end',
  ].join('\n');
  const id = (s: DocumentStore, content: string) => flattenBlocks(s.blocks).find((x) => x.content === content)!.id;

  it.each<[string, Block[]]>([
    ['an empty list', []],
    ['one empty paragraph', [b('p', '')]],
    ['a document read from a file', markdownToBlocks(DOC)],
    [
      'toggles with children, a body and none',
      [
        b('toggle', 'a', { children: [b('toggle', 'b', { children: [b('p', 'c')] }), b('p', 'd')] }),
        b('toggle', 'e', { body: 'raw\nbody' }),
        b('toggle', 'f', { collapsed: true }),
        b('p', 'after'),
      ],
    ],
  ])('is the written text for %s', (_name, list) => {
    expect(documentMarkdown(list)).toBe(blocksToMarkdown(list));
    for (const block of flattenBlocks(list)) expect(blockMarkdown(block)).toBe(blocksToMarkdown([block]));
  });

  // Every operation makes new objects for what it changes: the kept text must never be a stale one.
  it.each<[string, (s: DocumentStore) => void, boolean?]>([
    ['typing in a paragraph', (s) => s.updateContent(id(s, 'intro'), 'intro typed')],
    ['typing in a nested toggle', (s) => s.updateContent(id(s, 'deepest'), 'deepest typed')],
    ['a table cell', (s) => s.updateTableCell(s.blocks.find((x) => x.type === 'table')!.id, 1, 0, 'cell')],
    ['a checkbox', (s) => s.toggleChecked(id(s, 'task'))],
    ['collapsing a toggle', (s) => s.toggleCollapsed(id(s, 'T'))],
    ['another type', (s) => s.changeType(id(s, 'intro'), 'h2')],
    ['an indent', (s) => s.indent(id(s, 'item'))],
    ['a split', (s) => void s.splitBlock(id(s, 'intro'), 2, 'p')],
    ['a merge', (s) => void s.mergeWithPrevious(id(s, 'end'))],
    ['a move into a toggle', (s) => s.move(id(s, 'end'), id(s, 'T'), 'into-start')],
    ['a removal', (s) => s.remove(id(s, 'inner one'))],
    [
      'an undo',
      (s) => {
        s.updateContent(id(s, 'intro'), 'gone again');
        s.observe();
        s.undo();
      },
      false,
    ],
  ])('follows %s', (_name, edit, changes = true) => {
    const s = new DocumentStore(markdownToBlocks(DOC));
    const before = documentMarkdown(s.blocks);
    for (const block of flattenBlocks(s.blocks)) blockMarkdown(block);
    edit(s);
    s.observe();
    expect(documentMarkdown(s.blocks)).toBe(blocksToMarkdown(s.blocks));
    expect(documentMarkdown(s.blocks) !== before).toBe(changes);
  });
});
