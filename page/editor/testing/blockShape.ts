// Test helper: a block without its id (and without absent fields), for comparing lists.
import type { Block } from '../model/block';

export type Shape = Omit<Partial<Block>, 'children'> & { children?: Shape[] };

export function shape(blocks: Block[]): Shape[] {
  return blocks.map((block) => {
    const { id: _id, children, ...rest } = block;
    const out: Shape = {};
    for (const [key, value] of Object.entries(rest)) {
      if (value !== undefined) (out as Record<string, unknown>)[key] = value;
    }
    if (children !== undefined) out.children = shape(children);
    return out;
  });
}
