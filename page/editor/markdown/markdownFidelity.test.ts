// Opening a file, editing one block and saving changes only that block's text.
import { describe, expect, it } from 'vitest';
import { newBlock, type Block } from '../model/block';
import { DocumentStore } from '../model/documentStore';
import { markdownToBlocks } from './markdownReader';
import { blocksToMarkdown } from './markdownWriter';
import { shape } from '../testing/blockShape';

const FILE = [
  '# Notes',
  '',
  '```python',
  'print("hi")',
  '```',
  '',
  '<details open>',
  '<summary>Inside</summary>',
  '',
  '````',
  '```',
  '</details>',
  '````',
  '',
  '</details>',
  '',
  '<blockquote>first line',
  '  second line</blockquote>',
  '',
  '2\\. not a list',
  '',
  '\\# not a heading',
  '',
  '* \\[ ] not a task',
  '',
  '| a |',
  '| :--- |',
  '| 1 |',
  '',
  '| b |',
  '| ---: |',
  '| 2 |',
  '',
  'last paragraph',
].join('\n');

describe('saving what was opened', () => {
  it('writes an untouched file back byte for byte', () => {
    expect(blocksToMarkdown(markdownToBlocks(FILE))).toBe(FILE);
  });

  it('changes only the edited block', () => {
    const store = new DocumentStore(markdownToBlocks(FILE));
    const last = store.blocks[store.blocks.length - 1];
    store.updateContent(last.id, 'edited paragraph');
    store.observe();
    expect(blocksToMarkdown(store.blocks)).toBe(FILE.replace('last paragraph', 'edited paragraph'));
  });

  it.each<[string, Block]>([
    ['a code block with its language', newBlock('code', 'x', { lang: 'ts' })],
    ['a quote', newBlock('quote', 'said', { indent: 1 })],
    ['a multi-line quote', newBlock('quote', 'one\n</details>\n<blockquote>x\nend</blockquote>')],
    ['a paragraph that looks like a fence', newBlock('p', '```js')],
    ['a paragraph that looks like a toggle', newBlock('p', '<details open>')],
    ['a paragraph that looks like a closing tag', newBlock('p', '</details>')],
    ['a bullet that looks like a to-do', newBlock('ul', '[x] done')],
    [
      'code holding a closing tag in a toggle',
      newBlock('toggle', 'T', { collapsed: false, children: [newBlock('code', '</details>\n```')] }),
    ],
  ])('reads back %s unchanged', (_name, block) => {
    expect(shape(markdownToBlocks(blocksToMarkdown([block])))).toEqual(shape([block]));
  });
});
