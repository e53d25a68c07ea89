// What decides between an autosave at once and one after the typing pause:
// the blocks' ids, types, collapsed and checked states and indents, in
// depth-first order. Text edits leave it alone.
import type { Block } from '../editor/model/block';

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

const NONE: Block[] = [];

/**
 * True when `after` has the signature of `before` (the same ids, types and
 * states in the same order). Blocks shared by both lists are skipped, so a
 * keystroke costs one comparison per block instead of a new signature.
 */
export function sameShape(before: Block[], after: Block[]): boolean {
  if (before === after) return true;
  if (before.length !== after.length) return false;
  for (let i = 0; i < after.length; i++) {
    const a = before[i];
    const b = after[i];
    if (a === b) continue;
    if (a.id !== b.id || a.type !== b.type || !!a.collapsed !== !!b.collapsed || !!a.checked !== !!b.checked) return false;
    if ((a.indent ?? 0) !== (b.indent ?? 0)) return false;
    if (!sameShape(a.children?.length ? a.children : NONE, b.children?.length ? b.children : NONE)) return false;
  }
  return true;
}
