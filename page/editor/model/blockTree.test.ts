import { describe, expect, it } from 'vitest';
import { newBlock, type Block } from './block';
import {
  appendChildBlock,
  deleteBlock,
  findBlock,
  flattenBlocks,
  getBlock,
  insertSibling,
  isDescendant,
  mapBlock,
  prependChildBlock,
  previousSiblingBlock,
  visibleBlocks,
  walkBlocks,
} from './blockTree';

// a, t(toggle: c1, c2(toggle: g)), z
function fixture() {
  const g = newBlock('p', 'g');
  const c2 = newBlock('toggle', 'c2', { children: [g] });
  const c1 = newBlock('p', 'c1');
  const t = newBlock('toggle', 't', { children: [c1, c2] });
  const a = newBlock('p', 'a');
  const z = newBlock('p', 'z');
  return { list: [a, t, z], a, t, c1, c2, g, z };
}

const contents = (list: Block[]) => flattenBlocks(list).map((b) => b.content);

describe('newBlock', () => {
  it('makes an empty paragraph with a fresh id by default', () => {
    const [x, y] = [newBlock(), newBlock()];
    expect(x).toMatchObject({ type: 'p', content: '' });
    expect(x.id).not.toBe(y.id);
  });

  it('lets extra fields win', () => {
    expect(newBlock('p', 'x', { type: 'h1', content: 'y', indent: 2 })).toMatchObject({ type: 'h1', content: 'y', indent: 2 });
  });
});

describe('block tree', () => {
  it('finds a nested block with its container and parent', () => {
    const { list, t, c2 } = fixture();
    expect(findBlock(list, c2.id)).toEqual({ container: t.children, index: 1, parent: t });
    expect(findBlock(list, 'missing')).toBeNull();
    expect(getBlock(list, c2.id)).toBe(c2);
  });

  it('returns the identical list when nothing has the id', () => {
    const { list } = fixture();
    const b = newBlock();
    for (const op of [
      (l: Block[]) => mapBlock(l, 'nope', (x) => x),
      (l: Block[]) => deleteBlock(l, 'nope'),
      (l: Block[]) => insertSibling(l, 'nope', 'after', b),
      (l: Block[]) => appendChildBlock(l, 'nope', b),
      (l: Block[]) => prependChildBlock(l, 'nope', b),
    ])
      expect(op(list)).toBe(list);
  });

  it('shares everything off the changed path', () => {
    const { list, a, t, c1, c2, g, z } = fixture();
    const out = mapBlock(list, g.id, (x) => ({ ...x, content: 'G' }));
    expect(out).not.toBe(list);
    expect(out[0]).toBe(a);
    expect(out[2]).toBe(z);
    expect(out[1]).not.toBe(t);
    expect(out[1].children![0]).toBe(c1);
    expect(out[1].children![1]).not.toBe(c2);
    expect(contents(out)).toEqual(['a', 't', 'c1', 'c2', 'G', 'z']);
    expect(contents(list)).toEqual(['a', 't', 'c1', 'c2', 'g', 'z']);
    expect(mapBlock(list, a.id, (x) => x)).not.toBe(list);
  });

  it('does not search the children of a replaced block', () => {
    const { list, t, c1 } = fixture();
    const calls: string[] = [];
    mapBlock(list, t.id, (x) => (calls.push(x.content), x));
    expect(calls).toEqual(['t']);
    expect(
      getBlock(
        mapBlock(list, t.id, (x) => ({ ...x, children: [] })),
        c1.id,
      ),
    ).toBeNull();
  });

  it('deletes subtrees and keeps an emptied toggle list', () => {
    const { list, t, c2, g } = fixture();
    expect(contents(deleteBlock(list, t.id))).toEqual(['a', 'z']);
    const out = deleteBlock(list, g.id);
    expect(getBlock(out, c2.id)!.children).toEqual([]);
  });

  it.each<[string, string, string[]]>([
    ['before the first top-level block', 'before', ['N', 'a', 't', 'c1', 'c2', 'g', 'z']],
    ['after for any other position', 'sideways', ['a', 'N', 't', 'c1', 'c2', 'g', 'z']],
  ])('inserts a sibling %s', (_name, position, expected) => {
    const { list, a } = fixture();
    expect(contents(insertSibling(list, a.id, position, newBlock('p', 'N')))).toEqual(expected);
  });

  it('inserts next to a nested block', () => {
    const { list, c1 } = fixture();
    expect(contents(insertSibling(list, c1.id, 'after', newBlock('p', 'N')))).toEqual(['a', 't', 'c1', 'N', 'c2', 'g', 'z']);
  });

  it('appends and prepends children', () => {
    const { list, a, t } = fixture();
    expect(contents(appendChildBlock(list, null, newBlock('p', 'N')))).toEqual(['a', 't', 'c1', 'c2', 'g', 'z', 'N']);
    expect(contents(appendChildBlock(list, t.id, newBlock('p', 'N')))).toEqual(['a', 't', 'c1', 'c2', 'g', 'N', 'z']);
    expect(contents(prependChildBlock(list, t.id, newBlock('p', 'N')))).toEqual(['a', 't', 'N', 'c1', 'c2', 'g', 'z']);
    expect(getBlock(appendChildBlock(list, a.id, newBlock('p', 'N')), a.id)!.children!.map((b) => b.content)).toEqual(['N']);
  });

  it('walks in document order with parents', () => {
    const { list, t, c2 } = fixture();
    const seen: [string, string | null][] = [];
    walkBlocks(list, (b, p) => seen.push([b.content, p ? p.content : null]));
    expect(seen).toEqual([
      ['a', null],
      ['t', null],
      ['c1', 't'],
      ['c2', 't'],
      ['g', 'c2'],
      ['z', null],
    ]);
    expect(previousSiblingBlock(list, c2.id)!.content).toBe('c1');
    expect(previousSiblingBlock(list, t.children![0].id)).toBeNull();
    expect(previousSiblingBlock(list, 'missing')).toBeNull();
  });

  it('hides the children of collapsed toggles only', () => {
    const { list, t } = fixture();
    expect(visibleBlocks(list).map((b) => b.content)).toEqual(['a', 't', 'c1', 'c2', 'g', 'z']);
    const closed = mapBlock(list, t.id, (x) => ({ ...x, collapsed: true }));
    expect(visibleBlocks(closed).map((b) => b.content)).toEqual(['a', 't', 'z']);
    const para = [newBlock('p', 'p', { collapsed: true, children: [newBlock('p', 'kid')] })];
    expect(visibleBlocks(para).map((b) => b.content)).toEqual(['p', 'kid']);
  });

  it('tells descendants', () => {
    const { list, a, t, g } = fixture();
    expect(isDescendant(list, t.id, g.id)).toBe(true);
    expect(isDescendant(list, t.id, t.id)).toBe(false);
    expect(isDescendant(list, a.id, g.id)).toBe(false);
    expect(isDescendant(list, 'missing', g.id)).toBe(false);
    expect(isDescendant(list, g.id, t.id)).toBe(false);
  });
});

describe('long documents', () => {
  // Straightforward reference: the first block with the id in document order.
  function refEdit(list: Block[], id: string, edit: (l: Block[], i: number) => Block[]): Block[] {
    for (let i = 0; i < list.length; i++) {
      if (list[i].id === id) return edit(list, i);
      const kids = list[i].children;
      if (kids) {
        const next = refEdit(kids, id, edit);
        if (next !== kids) return list.map((b, j) => (j === i ? { ...b, children: next } : b));
      }
    }
    return list;
  }

  function build(): Block[] {
    const out: Block[] = [];
    for (let i = 0; i < 150; i++) {
      out.push(
        i % 10 === 3
          ? newBlock('toggle', `t${i}`, {
              children: [newBlock('p', `c${i}a`), newBlock('toggle', `c${i}b`, { children: [newBlock('p', `g${i}`)] })],
            })
          : newBlock('p', `b${i}`),
      );
    }
    return out;
  }

  it('finds and edits like a plain search through a chain of edits', () => {
    let list = build();
    let ref = list;
    let seed = 7;
    const pick = () => {
      const all = flattenBlocks(ref);
      seed = (seed * 48271) % 2147483647;
      return all[seed % all.length];
    };
    for (let step = 0; step < 300; step++) {
      const target = pick();
      const kind = step % 4;
      if (kind === 0) {
        const change = (b: Block) => ({ ...b, content: `${b.content}!` });
        list = mapBlock(list, target.id, change);
        ref = refEdit(ref, target.id, (l, i) => l.map((b, j) => (j === i ? change(b) : b)));
      } else if (kind === 1) {
        const nb = newBlock('p', `n${step}`);
        list = insertSibling(list, target.id, 'after', nb);
        ref = refEdit(ref, target.id, (l, i) => [...l.slice(0, i + 1), nb, ...l.slice(i + 1)]);
      } else if (kind === 2 && flattenBlocks(ref).length > 100) {
        list = deleteBlock(list, target.id);
        ref = refEdit(ref, target.id, (l, i) => l.filter((_, j) => j !== i));
      } else {
        const loc = findBlock(list, target.id)!;
        expect(loc.container[loc.index]).toBe(getBlock(list, target.id));
        expect(loc.container[loc.index].content).toBe(target.content);
      }
      expect(flattenBlocks(list).map((b) => b.id + b.content)).toEqual(flattenBlocks(ref).map((b) => b.id + b.content));
    }
    const before = build();
    expect(mapBlock(before, 'missing', (b) => b)).toBe(before);
    expect(findBlock(before, before[13].children![1].children![0].id)!.parent).toBe(before[13].children![1]);
  });
});
