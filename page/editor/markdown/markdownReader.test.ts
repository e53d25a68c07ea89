import { describe, expect, it } from 'vitest';
import { indentLevel, isTableSeparator, markdownToBlocks, parseAlignments, splitTableRow } from './markdownReader';
import { shape, type Shape } from '../testing/blockShape';
import { readDocument } from './documentSource';

const read = (text: string) => shape(markdownToBlocks(text));

describe('markdownToBlocks', () => {
  it('reads the worked example', () => {
    const text = [
      '---',
      'title: Notes',
      '---',
      'Intro line one',
      'Intro line two',
      '',
      '- dash item',
      '+ plus item',
      '  * two spaces',
      '\t* tab',
      '3. third',
      '* [X] done',
      '> quoted',
      '```text',
      'print(1)',
      '```',
      '| a | b |',
      '|---|:---:|',
      '| 1 | 2 \\| 3 |',
    ].join('\n');
    expect(read(text)).toEqual<Shape[]>([
      { type: 'divider', content: '' },
      { type: 'p', content: 'title: Notes' },
      { type: 'divider', content: '' },
      { type: 'p', content: 'Intro line one' },
      { type: 'p', content: 'Intro line two' },
      { type: 'p', content: '- dash item' },
      { type: 'ul', content: 'plus item' },
      { type: 'ul', content: 'two spaces' },
      { type: 'ul', content: 'tab', indent: 1 },
      { type: 'ol', content: 'third' },
      { type: 'todo', content: 'done', checked: true },
      { type: 'toggle', content: 'quoted', children: [] },
      { type: 'code', content: 'print(1)', lang: 'text' },
      {
        type: 'table',
        content: '',
        rows: [
          ['a', 'b'],
          ['1', '2 | 3'],
        ],
        align: ['left', 'center'],
      },
    ]);
  });

  it('gives every block a fresh id', () => {
    const [a, c] = [markdownToBlocks('x'), markdownToBlocks('x')];
    expect(a[0].id).not.toBe(c[0].id);
  });

  it.each<[string, string, Shape[]]>([
    ['empty text', '', [{ type: 'p', content: '' }]],
    ['blank lines only', ' \n\t\n', [{ type: 'p', content: '' }]],
    [
      'CR LF splits',
      'a\r\nb',
      [
        { type: 'p', content: 'a' },
        { type: 'p', content: 'b' },
      ],
    ],
    ['lone CR stays inside', 'a\rb', [{ type: 'p', content: 'a\rb' }]],
    ['code over CR LF lines', '```\r\na\r\n\r\nb \r\n```', [{ type: 'code', content: 'a\n\nb ' }]],
    ['code keeps a lone CR before a line end', '```\na\r\r\nb\n```', [{ type: 'code', content: 'a\r\nb' }]],
    ['five spaces are level 1', '     five', [{ type: 'p', content: 'five', indent: 1 }]],
    ['three spaces are level 0', '   three', [{ type: 'p', content: 'three' }]],
    ['tab and space before a bullet', '\t * x', [{ type: 'ul', content: 'x', indent: 1 }]],
    ['lone hash', '#', [{ type: 'p', content: '#' }]],
    ['hash and trailing space', '# ', [{ type: 'p', content: '#' }]],
    ['heading holding a hash', '# # x', [{ type: 'h1', content: '# x' }]],
    ['seven hashes', '####### x', [{ type: 'p', content: '####### x' }]],
    ['no blank after hash', '#x', [{ type: 'p', content: '#x' }]],
    ['empty check box', '- [ ]', [{ type: 'p', content: '- [ ]' }]],
    ['upper-case X', '- [X] e', [{ type: 'todo', content: 'e', checked: true }]],
    ['unchecked to-do', '- [ ] e', [{ type: 'todo', content: 'e', checked: false }]],
    ['plus check box is a bullet', '+ [ ] x', [{ type: 'ul', content: '[ ] x' }]],
    ['two blanks before the box', '-  [ ] x', [{ type: 'p', content: '-  [ ] x' }]],
    ['spaced stars', '* * *', [{ type: 'ul', content: '* *' }]],
    ['three stars', '***', [{ type: 'divider', content: '' }]],
    ['four dashes', '----', [{ type: 'p', content: '----' }]],
    ['paren number', '1) x', [{ type: 'p', content: '1) x' }]],
    ['callout with inner close', '<aside>a</aside> b</aside>', [{ type: 'callout', content: 'a</aside> b' }]],
    ['two-space callout', '  <aside>x</aside>', [{ type: 'callout', content: 'x' }]],
    ['lone aside', '<aside>', [{ type: 'p', content: '<aside>' }]],
    ['lone quote mark', '>', [{ type: 'toggle', content: '', children: [] }]],
    [
      'quote marks give one toggle each',
      '> a\n> b',
      [
        { type: 'toggle', content: 'a', children: [] },
        { type: 'toggle', content: 'b', children: [] },
      ],
    ],
    ['footnote definition', '[^1]: note', [{ type: 'p', content: '[^1]: note' }]],
    ['definition description', ': meaning', [{ type: 'p', content: ': meaning' }]],
    ['heading rest with a CR', '# a\rb', [{ type: 'p', content: '# a\rb' }]],
  ])('line forms: %s', (_name, text, blocks) => {
    expect(read(text)).toEqual(blocks);
  });

  it.each<[string, string[], Shape[]]>([
    [
      'nested details',
      ['<details>', '<summary>T</summary>', '<details open>', '<summary>U</summary>', 'x', '</details>', '</details>'],
      [
        {
          type: 'toggle',
          content: 'T',
          collapsed: true,
          children: [{ type: 'toggle', content: 'U', collapsed: false, children: [{ type: 'p', content: 'x' }] }],
        },
      ],
    ],
    [
      'open attribute after others',
      ['<details class=x open>', '</details>'],
      [{ type: 'toggle', content: '', collapsed: false, children: [] }],
    ],
    [
      'no summary line',
      ['<details>', 'a', '* b', '</details>'],
      [
        {
          type: 'toggle',
          content: '',
          collapsed: true,
          children: [
            { type: 'p', content: 'a' },
            { type: 'ul', content: 'b' },
          ],
        },
      ],
    ],
    [
      'unclosed details take the rest',
      ['<details>', '<summary>T</summary>', 'a', '', 'b'],
      [
        {
          type: 'toggle',
          content: 'T',
          collapsed: true,
          children: [
            { type: 'p', content: 'a' },
            { type: 'p', content: 'b' },
          ],
        },
      ],
    ],
    [
      'summary on the opening line',
      ['<details open><summary>T</summary>', 'x', '</details>'],
      [{ type: 'toggle', content: 'T', collapsed: false, children: [{ type: 'p', content: 'x' }] }],
    ],
    [
      'text on the opening line',
      ['<details>first', 'x', '</details>', 'after'],
      [
        {
          type: 'toggle',
          content: '',
          collapsed: true,
          children: [
            { type: 'p', content: 'first' },
            { type: 'p', content: 'x' },
          ],
        },
        { type: 'p', content: 'after' },
      ],
    ],
    [
      'whole element on one line',
      ['<details><summary>T</summary>body</details>', 'after'],
      [
        { type: 'toggle', content: 'T', collapsed: true, children: [{ type: 'p', content: 'body' }] },
        { type: 'p', content: 'after' },
      ],
    ],
    [
      'closing tag inside code inside details',
      ['<details>', '<summary>T</summary>', '```', '</details>', '```', '</details>', 'after'],
      [
        { type: 'toggle', content: 'T', collapsed: true, children: [{ type: 'code', content: '</details>' }] },
        { type: 'p', content: 'after' },
      ],
    ],
    [
      'table across blank lines',
      ['| h |', '', '', '|---|', '| 1 |', '', '| 2 |'],
      [{ type: 'table', content: '', rows: [['h'], ['1'], ['2']], align: ['left'] }],
    ],
    [
      'no closing bar',
      ['| a |b', '|---|'],
      [
        { type: 'p', content: '| a |b' },
        { type: 'p', content: '|---|' },
      ],
    ],
    [
      'separator then plain row',
      ['|---|', '| x |'],
      [
        { type: 'p', content: '|---|' },
        { type: 'p', content: '| x |' },
      ],
    ],
    [
      'short dashes are no separator',
      ['| a |', '| :-: |'],
      [
        { type: 'p', content: '| a |' },
        { type: 'p', content: '| :-: |' },
      ],
    ],
    [
      'ragged rows keep their lengths',
      ['| a | b |', '| --- | --- |', '| 1 |', '| 1 | 2 | 3 |'],
      [{ type: 'table', content: '', rows: [['a', 'b'], ['1'], ['1', '2', '3']], align: ['left', 'left'] }],
    ],
    ['escaped bar in a cell', ['| x \\| y |', '|---|'], [{ type: 'table', content: '', rows: [['x | y']], align: ['left'] }]],
    [
      'two tables stay two',
      ['| a |', '|---|', '| 1 |', '', '| b |', '|---:|', '| 2 |'],
      [
        { type: 'table', content: '', rows: [['a'], ['1']], align: ['left'] },
        { type: 'table', content: '', rows: [['b'], ['2']], align: ['right'] },
      ],
    ],
    ['code keeps blanks', ['```js', '  a  ', '```'], [{ type: 'code', content: '  a  ', lang: 'js' }]],
    ['unclosed fence takes the rest', ['```', 'a', '', 'b'], [{ type: 'code', content: 'a\n\nb' }]],
    ['four backticks do not close three', ['```', '````', '```'], [{ type: 'code', content: '````' }]],
    [
      'backtick later on the line is no fence',
      ['```a` b', 'next', '```'],
      [
        { type: 'p', content: '```a` b' },
        { type: 'p', content: 'next' },
        { type: 'code', content: '' },
      ],
    ],
    ['quote element', ['    <blockquote>A quote</blockquote>'], [{ type: 'quote', content: 'A quote', indent: 1 }]],
    [
      'multi-line quote element',
      ['<blockquote>one', '  two', 'three</blockquote>', 'after'],
      [
        { type: 'quote', content: 'one\n  two\nthree' },
        { type: 'p', content: 'after' },
      ],
    ],
    [
      'nested quote element',
      ['<blockquote>a', '<blockquote>b</blockquote>', 'c</blockquote>'],
      [{ type: 'quote', content: 'a\n<blockquote>b</blockquote>\nc' }],
    ],
    [
      'front matter reads as blocks',
      ['---', 'a: b', '---'],
      [
        { type: 'divider', content: '' },
        { type: 'p', content: 'a: b' },
        { type: 'divider', content: '' },
      ],
    ],
  ])('elements: %s', (_name, lines, blocks) => {
    expect(read(lines.join('\n'))).toEqual(blocks);
  });

  it.each<[string, string]>([
    ['2\\. x', '2. x'],
    ['\\# x', '# x'],
    ['\\```', '```'],
    ['\\<details>', '<details>'],
    ['\\\\# x', '\\# x'],
    ['\\*emph*', '\\*emph*'],
    ['\\#tag', '\\#tag'],
  ])("takes the writer's escape off %s", (text, content) => {
    expect(read(text)).toEqual([{ type: 'p', content }]);
  });
});

describe('line helpers', () => {
  it.each<[string, number]>([
    ['   x', 0],
    ['    x', 1],
    ['       x', 1],
    ['\tx', 1],
    ['        x', 2],
    ['\t \t', 2],
  ])('indentLevel(%j) = %i', (line, level) => expect(indentLevel(line)).toBe(level));

  it('splits rows and alignments', () => {
    expect(splitTableRow('||')).toEqual(['']);
    expect(splitTableRow(' | a | b\\|c |  ')).toEqual(['a', 'b|c']);
    expect(parseAlignments('| :---: | ---: | :--- | --- |')).toEqual(['center', 'right', 'left', 'left']);
    expect(isTableSeparator('| --- | :-: |')).toBe(false);
    expect(isTableSeparator('|:---:|---:|')).toBe(true);
  });
});

describe('the lines each block was read from', () => {
  // [text, the lines (first-last) of each top-level block, in order, then of the blocks inside toggles]
  const cases: [string, string[], string[]][] = [
    ['# Soft\n\nline a\nline b\n\ntarget words here', ['1-1', '3-3', '4-4', '6-6'], []],
    ['a\r\n\r\n```js\r\nx\r\n\r\ny\r\n```\r\n\r\nb', ['1-1', '3-7', '9-9'], []],
    ['| h | i |\n| --- | --- |\n| 1 | 2 |\n\n\n\nafter', ['1-3', '7-7'], []],
    ['<details>\n<summary>T</summary>\n\ninner\n\n</details>\n\nlast line', ['1-6', '8-8'], ['4-4']],
    ['<details>\nfirst\n<summary>T</summary>\nsecond\n</details>', ['1-5'], ['2-2', '4-4']],
    ['<details open>one\n<details>\n<summary>U</summary>\nx\n</details>\n</details>', ['1-6'], ['1-1', '2-5', '4-4']],
    ['<blockquote>\none\n\ntwo\n</blockquote>\nnext', ['1-5', '6-6'], []],
    ['a\r\r\nb\rc\r\n\r\nd\r', ['1-1', '2-2', '4-4'], []],
    ['q\r\n\r\n\r\nw\n\n\r\ne', ['1-1', '4-4', '7-7'], []],
  ];
  it.each(cases)('%j', (text, top, inner) => {
    const { blocks, source } = readDocument(text);
    expect(source.entries.map((e) => `${e.lines.first}-${e.lines.last}`)).toEqual(top);
    // Each entry holds its own lines without the last line end, and the pieces cover the text.
    const withEnds = text.split(/(?<=\n)/);
    for (const e of source.entries)
      expect(e.text).toBe(
        withEnds
          .slice(e.lines.first - 1, e.lines.last)
          .join('')
          .replace(/\r?\n$/, ''),
      );
    expect(source.lead + source.entries.map((e) => e.text + e.after).join('') + source.trail).toBe(text);
    const nested: string[] = [];
    const walk = (list: typeof blocks) =>
      list.forEach((b) => {
        const lines = source.innerLines.get(b.id);
        if (lines) nested.push(`${lines.first}-${lines.last}`);
        walk(b.children ?? []);
      });
    walk(blocks);
    expect(nested).toEqual(inner);
    expect(shape(blocks)).toEqual(read(text));
  });
});
