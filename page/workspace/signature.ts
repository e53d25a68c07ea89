// What decides between an autosave at once and one after the typing pause:
// the blocks' ids, types, collapsed and checked states and indents, in
// depth-first order. Text edits leave it alone.
import type { Block } from '../editor/block';

export interface BlocksSignature {
  count: number;
  text: string;
  ids: Set<string>;
}

export const EMPTY_SIGNATURE: BlocksSignature = { count: 0, text: '', ids: new Set() };

export function blocksSignature(blocks: Block[]): BlocksSignature {
  const pieces: string[] = [];
  const ids = new Set<string>();
  const walk = (list: Block[]) => {
    for (const b of list) {
      ids.add(b.id);
      pieces.push(`${b.id}:${b.type}:${b.collapsed ? 1 : 0}:${b.checked ? 1 : 0}:${b.indent ?? 0}`);
      if (b.children && b.children.length > 0) walk(b.children);
    }
  };
  walk(blocks);
  return { count: pieces.length, text: pieces.join('|'), ids };
}

export function sameSignature(a: BlocksSignature, b: BlocksSignature): boolean {
  return a.count === b.count && a.text === b.text;
}

// A list that shares no block with the one before replaced the document
// wholesale (the markdown text mode does that on every keystroke).
export function isWholesaleReplacement(before: BlocksSignature, after: BlocksSignature): boolean {
  if (before.count === 0) return false;
  for (const id of after.ids) if (before.ids.has(id)) return false;
  return true;
}
