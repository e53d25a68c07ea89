// Pure functions over the nested block list. Changed ancestors are copied,
// everything off the path is shared, and a miss returns the very list given.
import type { Block } from './block';

export interface BlockLocation {
  container: Block[];
  index: number;
  parent: Block | null;
}

type ListEdit = (list: Block[], index: number) => Block[];

// Long documents keep one lookup table for their newest top-level list: block
// id → index of the top-level block whose subtree holds it. Lists are never
// changed in place, so a table stays right for the list it was built for.
const INDEXED_LENGTH = 64;
let lookup: { list: Block[]; top: Map<string, number> } | null = null;

function subtreeHas(block: Block, id: string): boolean {
  if (block.id === id) return true;
  return block.children !== undefined && block.children.some((child) => subtreeHas(child, id));
}

function buildLookup(blocks: Block[]): Map<string, number> {
  const top = new Map<string, number>();
  const add = (block: Block, i: number) => {
    if (!top.has(block.id)) top.set(block.id, i);
    block.children?.forEach((child) => add(child, i));
  };
  blocks.forEach(add);
  lookup = { list: blocks, top };
  return top;
}

// The index of the first top-level block (in document order) whose subtree holds the id, or -1.
function topIndexOf(blocks: Block[], id: string): number {
  if (blocks.length < INDEXED_LENGTH) return blocks.findIndex((block) => subtreeHas(block, id));
  const top = lookup && lookup.list === blocks ? lookup.top : buildLookup(blocks);
  return top.get(id) ?? -1;
}

// An edit that kept every id in its place leaves the table valid for the new list.
function carryLookup(from: Block[], to: Block[]): void {
  if (lookup && lookup.list === from) lookup = { list: to, top: lookup.top };
}

// Applies `edit` to the list holding the first block with `id` (document order),
// rebuilding only the lists and ancestors on the way down to it.
function editNested(list: Block[], id: string, edit: ListEdit): Block[] {
  for (let i = 0; i < list.length; i++) {
    const block = list[i];
    if (block.id === id) return edit(list, i);
    const children = block.children;
    if (children && children.length > 0) {
      const next = editNested(children, id, edit);
      if (next !== children) {
        const copy = list.slice();
        copy[i] = { ...block, children: next };
        return copy;
      }
    }
  }
  return list;
}

function editAt(blocks: Block[], id: string, edit: ListEdit): Block[] {
  const i = topIndexOf(blocks, id);
  if (i < 0) return blocks;
  const block = blocks[i];
  if (block.id === id) return edit(blocks, i);
  const children = block.children ?? [];
  const next = editNested(children, id, edit);
  if (next === children) return blocks;
  const copy = blocks.slice();
  copy[i] = { ...block, children: next };
  return copy;
}

function findNested(list: Block[], id: string, parent: Block | null): BlockLocation | null {
  for (let i = 0; i < list.length; i++) {
    const block = list[i];
    if (block.id === id) return { container: list, index: i, parent };
    if (block.children && block.children.length > 0) {
      const found = findNested(block.children, id, block);
      if (found) return found;
    }
  }
  return null;
}

export function findBlock(blocks: Block[], id: string): BlockLocation | null {
  const i = topIndexOf(blocks, id);
  if (i < 0) return null;
  const block = blocks[i];
  if (block.id === id) return { container: blocks, index: i, parent: null };
  return block.children ? findNested(block.children, id, block) : null;
}

export function getBlock(blocks: Block[], id: string): Block | null {
  const loc = findBlock(blocks, id);
  return loc ? loc.container[loc.index] : null;
}

export function mapBlock(blocks: Block[], id: string, change: (block: Block) => Block): Block[] {
  let sameShape = false;
  const next = editAt(blocks, id, (list, i) => {
    const copy = list.slice();
    const old = list[i];
    const changed = change(old);
    sameShape = changed.id === old.id && changed.children === old.children;
    copy[i] = changed;
    return copy;
  });
  if (sameShape) carryLookup(blocks, next);
  return next;
}

/** Replaces the block with the blocks that `replace` returns, in its own list. */
export function spliceBlock(blocks: Block[], id: string, replace: (block: Block) => Block[]): Block[] {
  return editAt(blocks, id, (list, i) => {
    const copy = list.slice();
    copy.splice(i, 1, ...replace(list[i]));
    return copy;
  });
}

export function deleteBlock(blocks: Block[], id: string): Block[] {
  return editAt(blocks, id, (list, i) => {
    const copy = list.slice();
    copy.splice(i, 1);
    return copy;
  });
}

export function insertSibling(blocks: Block[], id: string, position: string, block: Block): Block[] {
  return editAt(blocks, id, (list, i) => {
    const copy = list.slice();
    copy.splice(position === 'before' ? i : i + 1, 0, block);
    return copy;
  });
}

export function appendChildBlock(blocks: Block[], parentId: string | null, block: Block): Block[] {
  if (parentId === null) return [...blocks, block];
  return mapBlock(blocks, parentId, (parent) => ({ ...parent, children: [...(parent.children ?? []), block] }));
}

export function prependChildBlock(blocks: Block[], parentId: string, block: Block): Block[] {
  return mapBlock(blocks, parentId, (parent) => ({ ...parent, children: [block, ...(parent.children ?? [])] }));
}

export function walkBlocks(blocks: Block[], visit: (block: Block, parent: Block | null) => void): void {
  const walk = (list: Block[], parent: Block | null) => {
    for (const block of list) {
      visit(block, parent);
      if (block.children && block.children.length > 0) walk(block.children, block);
    }
  };
  walk(blocks, null);
}

export function flattenBlocks(blocks: Block[]): Block[] {
  const out: Block[] = [];
  walkBlocks(blocks, (block) => out.push(block));
  return out;
}

export function previousSiblingBlock(blocks: Block[], id: string): Block | null {
  const loc = findBlock(blocks, id);
  if (!loc || loc.index === 0) return null;
  return loc.container[loc.index - 1];
}

export function visibleBlocks(blocks: Block[]): Block[] {
  const out: Block[] = [];
  const walk = (list: Block[]) => {
    for (const block of list) {
      out.push(block);
      const hidden = block.type === 'toggle' && block.collapsed === true;
      if (!hidden && block.children && block.children.length > 0) walk(block.children);
    }
  };
  walk(blocks);
  return out;
}

export function isDescendant(blocks: Block[], ancestorId: string, id: string): boolean {
  if (ancestorId === id) return false;
  const ancestor = getBlock(blocks, ancestorId);
  if (!ancestor || !ancestor.children) return false;
  return findBlock(ancestor.children, id) !== null;
}
