import { describe, expect, it } from 'vitest';
import { newBlock, type Block } from '../model/block';
import { mapBlock } from '../model/blockTree';
import { BlockFeed } from './blockFeed';

function doc(): Block[] {
  return [
    newBlock('p', 'a'),
    newBlock('ol', 'b'),
    newBlock('toggle', 't', { children: [newBlock('p', 'c1'), newBlock('ol', 'c2')] }),
    newBlock('p', 'd'),
  ];
}

describe('the block feed', () => {
  type Edit = (list: Block[]) => Block[];
  const ids = (list: Block[]) => [
    list[0].id,
    list[1].id,
    list[2].id,
    list[2].children![0].id,
    list[2].children![1].id,
    list[3].id,
  ];
  it.each<[string, Edit, number[], 'same' | 'new view' | 'new ids']>([
    ['typing in one block', (l) => mapBlock(l, l[3].id, (b) => ({ ...b, content: 'dx' })), [5], 'same'],
    [
      'typing in a toggle child tells the child and its toggle',
      (l) => mapBlock(l, l[2].children![0].id, (b) => ({ ...b, content: 'x' })),
      [2, 3],
      'same',
    ],
    ['a type change can renumber', (l) => mapBlock(l, l[0].id, (b) => ({ ...b, type: 'ol' })), [0], 'new view'],
    ['an indent change can renumber', (l) => mapBlock(l, l[1].id, (b) => ({ ...b, indent: 1 })), [1], 'new view'],
    [
      'a child type change can renumber',
      (l) => mapBlock(l, l[2].children![1].id, (b) => ({ ...b, type: 'p' })),
      [2, 4],
      'new view',
    ],
    ['a block added', (l) => [...l, newBlock('p')], [], 'new ids'],
    ['two blocks swapped', (l) => [l[1], l[0], l[2], l[3]], [], 'new ids'],
    [
      'a child added to the toggle',
      (l) => mapBlock(l, l[2].id, (b) => ({ ...b, children: [...b.children!, newBlock('p')] })),
      [2],
      'new view',
    ],
  ])('%s', (_name, edit, told, view) => {
    const feed = new BlockFeed();
    const before = doc();
    const v0 = feed.update(before);
    feed.publish();
    const heard: number[] = [];
    ids(before).forEach((id, i) => feed.subscriber(id)(() => heard.push(i)));
    const after = edit(before);
    const v1 = feed.update(after);
    feed.publish();
    expect(heard.sort()).toEqual(told);
    expect(v1 === v0 ? 'same' : v1.ids === v0.ids ? 'new view' : 'new ids').toBe(view);
    for (const id of ids(before)) {
      const shown = feed.get(id);
      if (shown)
        expect(shown).toBe([...after, ...(after.find((b) => b.children)?.children ?? [])].find((b) => b.id === id) ?? shown);
    }
  });

  it('the same list again tells nobody', () => {
    const feed = new BlockFeed();
    const list = doc();
    feed.update(list);
    feed.publish();
    let told = 0;
    feed.subscriber(list[0].id)(() => told++);
    expect(feed.update(list)).toBe(feed.update(list));
    feed.publish();
    expect(told).toBe(0);
  });
});
