// Documents a user can have that are far past the usual sizes: deep or unclosed
// toggle nesting, long runs of backslashes, huge tables. Each reads to the blocks
// the reading rules give and writes back; none may overflow the stack.
import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { newBlock, type Block } from '../model/block';
import { markdownToBlocks, parseLines } from './markdownReader';
import { blocksToMarkdown, toggleToMarkdown } from './markdownWriter';
import { shape } from '../testing/blockShape';
import { nestedMarkdownToBlocks } from '../testing/nestedReader';

// Follows the only child of each toggle down: the toggles met and the block at the bottom.
function chain(first: Block): { toggles: Block[]; bottom: Block } {
  const toggles: Block[] = [];
  let bottom = first;
  while (bottom.type === 'toggle') {
    toggles.push(bottom);
    if (bottom.children?.length !== 1) break;
    bottom = bottom.children[0];
  }
  return { toggles, bottom };
}

const DEPTH = 20_000;
const BACKSLASHES = 50_000;
const ROWS = 250_000;

describe('toggle nesting far past usual depths', () => {
  const cases: { name: string; text: string; collapsed: boolean; title: string; innermost: string | null }[] = [
    {
      name: 'unclosed opening lines take the rest of the document, each inside the one before',
      text: '<details>\n'.repeat(DEPTH) + 'end',
      collapsed: true,
      title: '',
      innermost: 'end',
    },
    {
      name: 'unclosed open elements with summary lines',
      text: '<details open>\n<summary>t</summary>\n'.repeat(DEPTH),
      collapsed: false,
      title: 't',
      innermost: null,
    },
    {
      name: 'closed elements in the form the writer writes',
      text: '<details>\n<summary>s</summary>\n\n'.repeat(DEPTH) + 'x' + '\n\n</details>'.repeat(DEPTH),
      collapsed: true,
      title: 's',
      innermost: 'x',
    },
    {
      name: 'the summary on the opening line',
      text: '<details><summary>u</summary>\n'.repeat(DEPTH) + 'y\n' + '</details>\n'.repeat(DEPTH),
      collapsed: true,
      title: 'u',
      innermost: 'y',
    },
  ];

  it.each(cases)('$name', ({ text, collapsed, title, innermost }) => {
    const blocks = markdownToBlocks(text);
    expect(blocks).toHaveLength(1);
    const { toggles, bottom } = chain(blocks[0]);
    expect(toggles).toHaveLength(DEPTH);
    expect(toggles.every((b) => b.collapsed === collapsed && b.content === title)).toBe(true);
    if (innermost === null) expect(bottom.children).toEqual([]);
    else expect(shape([bottom])).toEqual([{ type: 'p', content: innermost }]);

    // Written back and read again: the same chain, now closed.
    expect(chain(markdownToBlocks(blocksToMarkdown(blocks))[0]).toggles).toHaveLength(DEPTH);
  });

  it('writes a deep chain of toggles in the nested form', () => {
    let inner: Block = newBlock('p', 'core');
    for (let i = 0; i < DEPTH; i++) inner = newBlock('toggle', 'k', { children: [inner], collapsed: true });
    const text = toggleToMarkdown(inner);
    const head = '<details>\n<summary>k</summary>\n\n<details>\n';
    const tail = 'core' + '\n\n</details>'.repeat(DEPTH);
    expect(text.slice(0, head.length)).toBe(head);
    expect(text.slice(-tail.length)).toBe(tail);
    expect(text.split('\n').filter((l) => l === '</details>')).toHaveLength(DEPTH);
  });
});

describe('long runs of leading backslashes', () => {
  const run = '\\'.repeat(BACKSLASHES);
  const cases: { name: string; line: string; block: { type: string; content: string } }[] = [
    { name: 'before plain text they are the text', line: `${run}x`, block: { type: 'p', content: `${run}x` } },
    {
      name: 'before a heading marker the last one is an escape',
      line: `${run}# h`,
      block: { type: 'p', content: `${run.slice(1)}# h` },
    },
    { name: 'alone they are the text', line: run, block: { type: 'p', content: run } },
    { name: 'after a bullet marker', line: `* ${run}[ ] x`, block: { type: 'ul', content: `${run.slice(1)}[ ] x` } },
    {
      name: 'before an escaped number the last one is an escape',
      line: `${run}2\\. x`,
      block: { type: 'p', content: `${run.slice(1)}2\\. x` },
    },
  ];

  it.each(cases)('$name', ({ line, block }) => {
    const blocks = markdownToBlocks(line);
    expect(shape(blocks)).toEqual([block]);
    expect(blocksToMarkdown(blocks)).toBe(line);
  });
});

describe('huge tables', () => {
  it(`writes and reads back a table of ${ROWS} rows`, () => {
    const rows = Array.from({ length: ROWS }, (_, i) => (i === 7 ? ['a', 'b', 'c'] : [String(i)]));
    const text = blocksToMarkdown([newBlock('table', '', { rows, align: ['right'] })]);
    const lines = text.split('\n');
    expect(lines).toHaveLength(ROWS + 1);
    expect(lines[1]).toBe('| ---: | :--- | :--- |');
    expect(lines[ROWS]).toBe(`| ${ROWS - 1} |  |  |`);
    const [table] = markdownToBlocks(text);
    expect(table.rows).toHaveLength(ROWS);
    expect(table.rows?.[7]).toEqual(['a', 'b', 'c']);
  }, 30_000);
});

describe('the reader against the nested reading rules', () => {
  const LINES = [
    '',
    'x',
    '  y',
    '<details>',
    '<details open>',
    '</details>',
    '<summary>T</summary>',
    '<summary>U</summary>',
    '<details><summary>S</summary>',
    '<details>x</details>',
    '<details open>z',
    '<details><details>',
    '```',
    '````',
    '```js',
    '<blockquote>q',
    'r</blockquote>',
    '<blockquote>one</blockquote>',
    '| a | b |',
    '|---|---|',
    '| c |',
    '* item',
    '# h',
    '\\# e',
    '> m',
    '  </details>  ',
  ];
  const documents = fc.array(fc.constantFrom(...LINES), { maxLength: 40 }).map((lines) => lines.join('\n'));

  it('gives the same blocks for documents full of nesting pieces', () => {
    fc.assert(
      fc.property(documents, (text) => {
        expect(shape(markdownToBlocks(text))).toEqual(shape(nestedMarkdownToBlocks(text)));
      }),
      { numRuns: 3000 },
    );
  });

  it('leaves the lines it was given as they were', () => {
    const lines = ['<details>', 'a', '<summary>T</summary>', '</details>'];
    const copy = [...lines];
    expect(shape(parseLines(lines))).toEqual([
      { type: 'toggle', content: 'T', collapsed: true, children: [{ type: 'p', content: 'a' }] },
    ]);
    expect(lines).toEqual(copy);
  });
});
