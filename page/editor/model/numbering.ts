// Numbers of numbered list items, counted per indent level within each list of siblings.
import type { Block } from './block';

export function numberOrderedItems(blocks: Block[]): Map<string, number> {
  const numbers = new Map<string, number>();
  const walk = (list: Block[]) => {
    const counters: number[] = [];
    for (const block of list) {
      const level = block.indent ?? 0;
      if (block.type === 'ol') {
        const n = (counters[level] ?? 0) + 1;
        counters.length = level + 1;
        counters[level] = n;
        numbers.set(block.id, n);
      } else {
        counters.length = Math.min(counters.length, level);
      }
      if (block.children && block.children.length > 0) walk(block.children);
    }
  };
  walk(blocks);
  return numbers;
}

/** `next` when it numbers differently from `prev`, else `prev` (so rows keep equal inputs). */
export function sameNumbering(prev: Map<string, number>, next: Map<string, number>): Map<string, number> {
  if (prev.size !== next.size) return next;
  for (const [id, n] of next) if (prev.get(id) !== n) return next;
  return prev;
}
