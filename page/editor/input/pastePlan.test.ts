import { describe, expect, it } from 'vitest';
import { newBlock, type Block } from '../model/block';
import { blocksToMarkdown } from '../markdown/markdownWriter';
import { planPaste } from './pastePlan';

// The caret's block and what follows, written as the file holds them, with "|" for the caret.
function pasted(block: Block, caret: number, text: string, asWritten = false): string {
  const plan = planPaste(block, block.content, caret, text, asWritten);
  const list = [...(plan.block ? [plan.block] : []), ...plan.after];
  const at = list.find((b) => b.id === plan.caretId)!;
  const marked = list.map((b) =>
    b === at ? { ...b, content: `${b.content.slice(0, plan.caret)}|${b.content.slice(plan.caret)}` } : b,
  );
  return blocksToMarkdown(marked);
}

const p = (content: string) => newBlock('p', content);

describe('planPaste: pasted lines read as a file reads them', () => {
  const CASES: [string, Block, number, string, string][] = [
    ['one line goes in at the caret', p('ab'), 1, 'x **y**', 'ax **y**|b'],
    ['a checked to-do into an empty paragraph', p(''), 0, '- [x] a done task', '- [x] a done task|'],
    ['a numbered item into an empty paragraph', p(''), 0, '2. two', '1. two|'],
    ['a numbered line after text stays text', p('see '), 4, '2. two', 'see 2. two|'],
    ['a heading at the start of a paragraph brings its form', p('rest'), 0, '## T', '## T|rest'],
    ['a bullet line at the start of a bullet item gives its text', newBlock('ul', 'rest'), 0, '* a\nb', '* a\n\nb|rest'],
    ['a bullet line at the start of a heading stays text', newBlock('h2', 'rest'), 0, '* a', '## * a|rest'],
    [
      'a table into an empty paragraph',
      p(''),
      0,
      '| a | b |\n|---|---|\n| 1 | 2 |',
      '| a | b |\n| :--- | :--- |\n| 1 | 2 |\n\n|',
    ],
    [
      'a table before text: the text follows in a paragraph',
      p('tail'),
      0,
      '| a |\n|---|\n| 1 |',
      '| a |\n| :--- |\n| 1 |\n\n|tail',
    ],
    [
      'lines are never joined; the first joins the caret, the last the rest',
      p('HelloWorld'),
      5,
      'one\ntwo\nthree',
      'Helloone\n\ntwo\n\nthree|World',
    ],
    ['a to-do line after the first line', p('a'), 1, 'b\n- [x] c', 'ab\n\n- [x] c|'],
    [
      'markup of the pasted text joins the markup it was cut from',
      p('hello **w**nd'),
      9,
      '**orld** e\nx',
      'hello **world** e\n\nx|nd',
    ],
    ['a divider at the end of the paste: the caret goes on below it', p('ab'), 2, 'x\n---', 'abx\n\n---\n\n|'],
    ['a trailing line break leaves the rest on a line of its own', p('ab'), 1, 'x\n', 'ax\n\n|b'],
    ['the last line keeps its trailing blank before the rest it joins', p('**sky** g'), 0, 'a\n~~b~~ ', 'a\n\n~~b~~ |**sky** g'],
    ['a fence and its lines give a code block', p('a'), 1, 'x\n```\ncode\n```', 'ax\n\n```\ncode|\n```'],
  ];
  it.each(CASES)('%s', (_name, block, caret, text, md) => {
    expect(pasted(block, caret, text)).toBe(md);
  });

  // Source cut where the block showed it, pasted back there: it comes back as it was, stars and all.
  const SOURCE_SHOWN: [string, Block, number, string, string][] = [
    ['what was cut from inside a span, pasted back', p('***W'), 3, 'beta* ![pic](x.png)NE', '***beta* ![pic](x.png)NE|W'],
    ['stars that pair nothing stay as typed', p('a b'), 2, '*x', 'a *x|b'],
    ['lines split the block as Enter does', p('**ab**'), 3, 'x\ny', '**ax**\n\ny|**b**'],
  ];
  it.each(SOURCE_SHOWN)('source text into a block showing its source: %s', (_name, block, caret, text, md) => {
    expect(pasted(block, caret, text, true)).toBe(md);
  });

  it('the caret block keeps its id; blocks after an open toggle title become its children', () => {
    const toggle = newBlock('toggle', 'T', { collapsed: false, children: [] });
    const plan = planPaste(toggle, 'T', 1, 'x\ny');
    expect(plan.block?.id).toBe(toggle.id);
    expect(plan.block?.content).toBe('Tx');
    expect(plan.after.map((b) => b.content)).toEqual(['y']);
  });
});
