// Hands each row its current block. A new block list is compared with the last
// one by identity (structural sharing makes unchanged blocks the same objects):
// only the rows of changed blocks hear about it, the list of rows is rebuilt only
// when the order of blocks changed, and the numbering only when a block's type
// or indent did. One keystroke thus renders one row.
import type { Block } from '../model/block';

/** A new object whenever the order of top-level blocks, or any block's type or indent, changed. */
export interface FeedView {
  /** Ids of the top-level blocks. */
  ids: readonly string[];
}

export class BlockFeed {
  private byId = new Map<string, Block>();
  private listeners = new Map<string, Set<() => void>>();
  private subscribers = new Map<string, (cb: () => void) => () => void>();
  private last: Block[] | null = null;
  private view: FeedView = { ids: [] };
  private changed: string[] = [];

  /** Takes the store's list; answers what the row list needs. */
  update(list: Block[]): FeedView {
    if (list === this.last) return this.view;
    const prev = this.last;
    this.last = list;
    let structure = !prev || prev.length !== list.length;
    let numbering = structure;
    const visit = (before: Block[] | undefined, after: Block[]) => {
      for (let i = 0; i < after.length; i++) {
        const b = after[i];
        const old = before?.[i];
        if (old === b) continue;
        if (!old || old.id !== b.id) {
          if (before === prev) structure = true;
          numbering = true;
        } else if (old.type !== b.type || old.indent !== b.indent) numbering = true;
        if (this.byId.get(b.id) !== b) {
          this.byId.set(b.id, b);
          this.changed.push(b.id);
        }
        if (b.children) {
          const oldChildren = old && old.id === b.id ? old.children : undefined;
          if (b.children !== oldChildren) {
            if (!oldChildren || oldChildren.length !== b.children.length) numbering = true;
            visit(oldChildren, b.children);
          }
        }
      }
    };
    visit(prev ?? undefined, list);
    if (structure) {
      // Forget blocks that left the document.
      this.byId = new Map();
      const add = (blocks: Block[]) => {
        for (const b of blocks) {
          this.byId.set(b.id, b);
          if (b.children) add(b.children);
        }
      };
      add(list);
      this.view = { ids: list.map((b) => b.id) };
    } else if (numbering) {
      this.view = { ids: this.view.ids };
    }
    return this.view;
  }

  /** Tells the rows of changed blocks; runs after the list was committed. */
  publish(): void {
    const changed = this.changed;
    this.changed = [];
    for (const id of changed) this.listeners.get(id)?.forEach((l) => l());
  }

  get(id: string): Block | undefined {
    return this.byId.get(id);
  }

  subscriber(id: string): (cb: () => void) => () => void {
    let sub = this.subscribers.get(id);
    if (!sub) {
      sub = (cb) => {
        let set = this.listeners.get(id);
        if (!set) this.listeners.set(id, (set = new Set()));
        set.add(cb);
        return () => {
          set.delete(cb);
          if (set.size === 0) {
            this.listeners.delete(id);
            this.subscribers.delete(id);
          }
        };
      };
      this.subscribers.set(id, sub);
    }
    return sub;
  }
}
