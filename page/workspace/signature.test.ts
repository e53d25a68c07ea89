import { describe, expect, it } from 'vitest';
import { newBlock, type Block } from '../editor/model/block';
import { blocksSignature, sameShape, sameSignature } from './signature';

describe('sameShape agrees with the signature', () => {
  const child = newBlock('p', 'inner');
  const toggle = newBlock('toggle', 'title', { children: [child] });
  const list: Block[] = [newBlock('p', 'one'), newBlock('todo', 'two'), toggle, newBlock('ul', 'four', { indent: 1 })];
  const at = (i: number, patch: Partial<Block>): Block[] => list.map((b, j) => (j === i ? { ...b, ...patch } : b));
  const cases: [string, Block[]][] = [
    ['the same list', list],
    ['a text edit', at(0, { content: 'one more' })],
    ['a child text edit', at(2, { children: [{ ...child, content: 'changed' }] })],
    ['a copy of every block', list.map((b) => ({ ...b }))],
    ['an unchecked box written out', at(0, { checked: false })],
    ['a type change', at(0, { type: 'h1' })],
    ['a ticked box', at(1, { checked: true })],
    ['a collapsed toggle', at(2, { collapsed: true })],
    ['an indent', at(3, { indent: 2 })],
    ['a child added', at(2, { children: [child, newBlock('p', 'x')] })],
    ['children emptied', at(2, { children: [] })],
    ['a block removed', list.slice(1)],
    ['blocks swapped', [list[1], list[0], list[2], list[3]]],
    ['new ids', list.map((b) => ({ ...b, id: crypto.randomUUID() }))],
  ];
  it.each(cases)('%s', (_, after) => {
    expect(sameShape(list, after)).toBe(sameSignature(blocksSignature(list), blocksSignature(after)));
  });
});
