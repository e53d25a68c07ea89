import { describe, expect, it } from 'vitest';
import { newBlock, type Block } from '../../model/block';
import { flattenBlocks } from '../../model/blockTree';
import { DocumentStore } from '../../model/documentStore';
import {
  backspaceAtStart,
  enterBlock,
  enterToggleTitle,
  indentBlock,
  listArrow,
  outdentBlock,
  splitBlock,
  type Command,
} from './blockCommands';

// A block as a line: its depth, type, indent (+n) and text.
function lines(blocks: Block[], depth = 0): string[] {
  return blocks.flatMap((b) => [
    `${'  '.repeat(depth)}${b.type}${b.indent ? `+${b.indent}` : ''} ${b.content}`.trimEnd(),
    ...lines(b.children ?? [], depth + 1),
  ]);
}

const p = (text: string, extra?: Partial<Block>) => newBlock('p', text, extra);
const ul = (text: string, extra?: Partial<Block>) => newBlock('ul', text, extra);
const toggle = (text: string, children: Block[], collapsed = false) => newBlock('toggle', text, { children, collapsed });

// [name, command, blocks, selection as [block's place in document order, offset, to], lines after,
//  caret after as [block's place, offset] (null: none), whether the command took the key, whether it changed the store]
type Case = [
  string,
  Command,
  () => Block[],
  [number, number, number?] | null,
  string[],
  [number, number] | null,
  boolean,
  boolean,
];

const cases: Case[] = [
  [
    'Tab indents a list item under the one before',
    indentBlock,
    () => [ul('a'), ul('b')],
    [1, 0],
    ['ul a', 'ul+1 b'],
    [1, 0],
    true,
    true,
  ],
  ['Tab in a code block is the engine’s', indentBlock, () => [newBlock('code', 'x')], [0, 0], ['code x'], [0, 0], false, false],
  ['Tab the store cannot apply still takes the key', indentBlock, () => [ul('a')], [0, 1], ['ul a'], [0, 1], true, true],
  ['Shift+Tab outdents', outdentBlock, () => [ul('a'), ul('b', { indent: 1 })], [1, 1], ['ul a', 'ul b'], [1, 1], true, true],
  [
    'Shift+Tab leaves a toggle, the caret kept',
    outdentBlock,
    () => [toggle('T', [p('kid'), p('two')])],
    [1, 2],
    ['toggle T', '  p two', 'p kid'],
    [2, 2],
    true,
    true,
  ],
  ['Enter splits a paragraph at the caret', splitBlock, () => [p('abcd')], [0, 2], ['p ab', 'p cd'], [1, 0], true, true],
  ['Enter splits at a selection’s end', splitBlock, () => [p('abcd')], [0, 1, 3], ['p abc', 'p d'], [1, 0], true, true],
  [
    'Enter at a list item’s end goes on with one of its type',
    splitBlock,
    () => [ul('ab', { indent: 1 })],
    [0, 2],
    ['ul+1 ab', 'ul+1'],
    [1, 0],
    true,
    true,
  ],
  [
    'Enter on an empty last child leaves the toggle',
    splitBlock,
    () => [toggle('T', [p('a'), p('')]), p('z')],
    [2, 0],
    ['toggle T', '  p a', 'p', 'p z'],
    [2, 0],
    true,
    true,
  ],
  [
    'Enter reaching the editor at a paragraph’s start puts one before',
    enterBlock,
    () => [p('abc')],
    [0, 0],
    ['p', 'p abc'],
    [1, 0],
    true,
    true,
  ],
  ['… in an empty paragraph splits it', enterBlock, () => [p('')], [0, 0], ['p', 'p'], [1, 0], true, true],
  ['… in a toggle is its title’s', enterBlock, () => [toggle('T', [])], [0, 1], ['toggle T'], [0, 1], true, false],
  ['… without a selection is nobody’s', enterBlock, () => [p('a')], null, ['p a'], null, false, false],
  [
    'Enter in an open toggle’s title: the rest is its first child',
    enterToggleTitle,
    () => [toggle('Title', [p('kid')])],
    [0, 2],
    ['toggle Ti', '  p tle', '  p kid'],
    [1, 3],
    true,
    true,
  ],
  [
    'Enter at a closed toggle’s end: a paragraph after it',
    enterToggleTitle,
    () => [toggle('T', [], true)],
    [0, 1],
    ['toggle T', 'p'],
    [1, 0],
    true,
    true,
  ],
  [
    'Backspace at the start joins the block before',
    backspaceAtStart,
    () => [p('a'), p('b')],
    [1, 0],
    ['p ab'],
    [0, 1],
    true,
    true,
  ],
  [
    'Backspace inside the text is the engine’s',
    backspaceAtStart,
    () => [p('a'), p('b')],
    [1, 1],
    ['p a', 'p b'],
    [1, 1],
    true,
    false,
  ],
  [
    'Backspace over a selection is the engine’s',
    backspaceAtStart,
    () => [p('a'), p('bc')],
    [1, 0, 1],
    ['p a', 'p bc'],
    [1, 1],
    true,
    false,
  ],
  [
    'Backspace after a code block joins nothing',
    backspaceAtStart,
    () => [newBlock('code', 'c'), p('b')],
    [1, 0],
    ['code c', 'p b'],
    [1, 0],
    true,
    false,
  ],
  [
    'Backspace at an indented block’s start outdents',
    backspaceAtStart,
    () => [p('a'), p('b', { indent: 1 })],
    [1, 0],
    ['p a', 'p b'],
    [1, 0],
    true,
    true,
  ],
  [
    'Backspace at a list item’s start makes it a paragraph',
    backspaceAtStart,
    () => [p('a'), ul('b')],
    [1, 0],
    ['p a', 'p b'],
    [1, 0],
    true,
    true,
  ],
  ['Backspace in an empty list item makes it a paragraph', backspaceAtStart, () => [ul('')], [0, 0], ['p'], [0, 0], true, true],
  [
    'Backspace at a toggle’s start unwraps it',
    backspaceAtStart,
    () => [toggle('T', [p('kid')])],
    [0, 0],
    ['p T', 'p kid'],
    [0, 1],
    true,
    true,
  ],
  [
    'Backspace in an empty toggle title is its own',
    backspaceAtStart,
    () => [toggle('', [])],
    [0, 0],
    ['toggle'],
    [0, 0],
    true,
    false,
  ],
  [
    'ArrowUp in a list item goes to the block above',
    listArrow(-1, undefined),
    () => [p('abc'), ul('d')],
    [1, 0],
    ['p abc', 'ul d'],
    [0, 3],
    true,
    true,
  ],
  [
    'ArrowUp in a paragraph is the engine’s',
    listArrow(-1, undefined),
    () => [p('abc'), p('d')],
    [1, 0],
    ['p abc', 'p d'],
    [1, 0],
    false,
    false,
  ],
];

describe('block commands over the store’s blocks and selection', () => {
  it.each(cases)('%s', (_name, command, make, sel, after, caretAfter, taken, changed) => {
    const store = new DocumentStore(make());
    const place = (i: number) => flattenBlocks(store.blocks)[i].id;
    if (sel) {
      const [i, offset, to = offset] = sel;
      store.readSelection({ anchor: { blockId: place(i), offset }, head: { blockId: place(i), offset: to } });
    }
    let dispatched = false;
    const result = command(store.state(), (operation) => {
      dispatched = true;
      operation(store);
    });
    expect([result, dispatched]).toEqual([taken, changed]);
    expect(lines(store.blocks)).toEqual(after);
    const head = store.selection?.head;
    const order = flattenBlocks(store.blocks).map((b) => b.id);
    expect(head ? [order.indexOf(head.blockId), head.offset] : null).toEqual(caretAfter);
  });
});
