import { describe, expect, it } from 'vitest';
import { newBlock, type Block, type BlockType } from './block';
import { numberOrderedItems } from './numbering';

type Spec = [BlockType, number?, Spec[]?];
const build = (specs: Spec[]): Block[] =>
  specs.map(([type, indent, children]) =>
    newBlock(type, '', { ...(indent ? { indent } : {}), ...(children ? { children: build(children) } : {}) }),
  );
const shown = (blocks: Block[], numbers: Map<string, number>): (number | string)[] =>
  blocks.flatMap((b) => [numbers.get(b.id) ?? '-', ...(b.children ? shown(b.children, numbers) : [])]);

describe('numberOrderedItems', () => {
  it.each<[string, Spec[], (number | string)[]]>([
    ['a deeper run counts on its own', [['ol'], ['ol'], ['ol', 1], ['ol', 1], ['p'], ['ol']], [1, 2, 1, 2, '-', 1]],
    ['a deeper bullet does not break the count', [['ol'], ['ul', 1], ['ol']], [1, '-', 2]],
    ['a shallower item drops the deeper count', [['ol', 1], ['ol'], ['ol', 1]], [1, 1, 1]],
    ['a bullet at the same level ends the run', [['ol'], ['ul'], ['ol']], [1, '-', 1]],
    ['children of a toggle count apart', [['ol'], ['toggle', 0, [['ol'], ['ol']]], ['ol']], [1, '-', 1, 2, 1]],
    ['children of a collapsed toggle are numbered', [['toggle', 0, [['ol']]]], ['-', 1]],
  ])('%s', (_name, specs, expected) => {
    const blocks = build(specs);
    expect(shown(blocks, numberOrderedItems(blocks))).toEqual(expected);
  });
});
