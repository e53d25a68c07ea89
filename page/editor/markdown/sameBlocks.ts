// Whether two blocks (or lists) are the same document text apart from their
// ids: the fields the writer reads, with an absent field equal to its empty
// value. Typing a word and deleting it again gives a block that is the same
// as the one read. Nested lists are walked with a stack, not by recursion.
import type { Block } from '../model/block';

function sameRows(a: string[][] | undefined, b: string[][] | undefined): boolean {
  const x = a ?? [];
  const y = b ?? [];
  if (x.length !== y.length) return false;
  for (let i = 0; i < x.length; i++) {
    if (x[i].length !== y[i].length) return false;
    for (let j = 0; j < x[i].length; j++) if (x[i][j] !== y[i][j]) return false;
  }
  return true;
}

function sameAlign(a: Block['align'], b: Block['align']): boolean {
  const x = a ?? [];
  const y = b ?? [];
  return x.length === y.length && x.every((v, i) => v === y[i]);
}

/** Everything but the id and the children. */
export function sameOwnFields(a: Block, b: Block): boolean {
  return (
    a.type === b.type &&
    a.content === b.content &&
    (a.indent ?? 0) === (b.indent ?? 0) &&
    (a.checked ?? false) === (b.checked ?? false) &&
    (a.collapsed ?? false) === (b.collapsed ?? false) &&
    (a.body ?? '') === (b.body ?? '') &&
    (a.lang ?? '') === (b.lang ?? '') &&
    sameRows(a.rows, b.rows) &&
    sameAlign(a.align, b.align)
  );
}

export function sameBlockLists(a: readonly Block[], b: readonly Block[]): boolean {
  const stack: [readonly Block[], readonly Block[]][] = [[a, b]];
  while (stack.length > 0) {
    const [x, y] = stack.pop()!;
    if (x === y) continue;
    if (x.length !== y.length) return false;
    for (let i = 0; i < x.length; i++) {
      if (x[i] === y[i]) continue;
      if (!sameOwnFields(x[i], y[i])) return false;
      stack.push([x[i].children ?? [], y[i].children ?? []]);
    }
  }
  return true;
}

export function sameBlock(a: Block, b: Block): boolean {
  return a === b || sameBlockLists([a], [b]);
}
