// The document being edited: the block list, the selection as offsets of the
// blocks' stored content, the caret request for the caret placer and the undo
// history. Plain logic without React; `useDocumentStore` reads it as an
// external store and calls `observe` once after each batch of operations (one
// page event).
import { LIST_TYPES, newBlock, type Block, type BlockType } from './block';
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
  spliceBlock,
  visibleBlocks,
} from './blockTree';
import { splitInline } from '../inline/splitInline';
import { joinKeepingLiterals } from '../inline/keepLiterals';
import type { DocumentSource } from '../markdown/documentSource';

export const HISTORY_LIMIT = 100;
export const TYPING_MERGE_MS = 600;

export type MovePosition = 'before' | 'after' | 'into-start' | 'into-end';
export type InsertPosition = 'after' | 'into-start' | 'instead';

export interface MergeResult {
  mergedId: string;
  caretOffset: number;
}

export interface BlockCaret {
  index: number;
  offset: number;
}

/**
 * Where the caret goes in a block: an offset of its content (to `to` when it
 * selects), or a column reached by a vertical arrow. `face: 'source'`: the
 * block was edited as seen and shows its source from now on.
 */
export type CaretPlace = { offset: number; to?: number; face?: 'source' } | { column: { x: number; dir: -1 | 1 } };

/** A place in a block: an offset of its stored content. */
export interface CaretPoint {
  blockId: string;
  offset: number;
}

/** The selection: where it was started (anchor) and where the caret is (head). */
export interface BlockSelection {
  anchor: CaretPoint;
  head: CaretPoint;
}

/** An operation's request to put the caret in a block; a new object per request, written once by the caret placer. */
export interface CaretAsk {
  blockId: string;
  /** null: at the block's end. */
  place: CaretPlace | null;
}

/** What history grouping knows of an operation: 'typing' for text the element typed itself; `time` as performance.now(). */
export interface OperationTime {
  kind?: 'typing' | 'other';
  time?: number;
}

export interface StoreView {
  blocks: Block[];
  caretAsk: CaretAsk | null;
  /** The reading the blocks grew from: the file's own text of every block not touched since. */
  source: DocumentSource | null;
}

interface HistoryStep {
  blocks: Block[];
  /** The selection before the step (undo restores it) and after it (redo restores it). */
  before: BlockSelection | null;
  after: BlockSelection | null;
}

const now = () => (typeof performance !== 'undefined' ? performance.now() : Date.now());

function pointSelection(blockId: string, offset: number, to = offset): BlockSelection {
  return { anchor: { blockId, offset }, head: { blockId, offset: to } };
}

// The place the caret placer is asked for to show a selection inside one block.
function placeOf(sel: BlockSelection, face?: 'source'): CaretPlace {
  const to = sel.head.blockId === sel.anchor.blockId ? sel.head.offset : undefined;
  const offset = to === undefined ? sel.head.offset : sel.anchor.offset;
  return { offset, ...(to !== undefined && to !== offset ? { to } : {}), ...(face ? { face } : {}) };
}

const UNMERGEABLE: ReadonlySet<BlockType> = new Set(['divider', 'code', 'table', 'toggle']);

/** Whether the block `id` can be joined onto the end of the block before it. */
export function joinsPrevious(blocks: Block[], id: string): boolean {
  const loc = findBlock(blocks, id);
  if (!loc || loc.index === 0) return false;
  const prev = loc.container[loc.index - 1];
  // Lines joined into a block the file holds on one line would come back as blocks of their own.
  return !UNMERGEABLE.has(prev.type) && (!loc.container[loc.index].content.includes('\n') || prev.type === 'quote');
}

function listIndent(type: BlockType, from: Block | null): Partial<Block> {
  const indent = from?.indent ?? 0;
  return LIST_TYPES.has(type) && indent > 0 ? { indent } : {};
}

function subtreeIds(block: Block): Set<string> {
  const ids = new Set<string>();
  const walk = (b: Block) => {
    ids.add(b.id);
    b.children?.forEach(walk);
  };
  walk(block);
  return ids;
}

// Types written with their line breaks (a divider writes no content).
const KEEPS_LINES: ReadonlySet<BlockType> = new Set<BlockType>(['code', 'quote', 'divider']);

// The file holds other types on one line, so each further line would come
// back as a block of its own: it becomes one now, of the same type.
function blockPerLine(block: Block): Block[] {
  if (KEEPS_LINES.has(block.type) || !block.content.includes('\n')) return [block];
  const [first, ...more] = block.content.split('\n');
  const extra = block.indent ? { indent: block.indent } : undefined;
  return [{ ...block, content: first }, ...more.map((line) => newBlock(block.type, line, extra))];
}

/** What components are given: the view of the latest operation, and the operations. */
export type DocumentStoreApi = StoreView & Omit<DocumentStore, keyof StoreView | 'view' | 'subscribe' | 'api' | 'observe'>;

export class DocumentStore {
  blocks: Block[];
  /** Read live (not a copy per view): the selection follows the page's without a render. */
  selection: BlockSelection | null = null;
  caretAsk: CaretAsk | null = null;
  source: DocumentSource | null = null;
  // Block objects an operation made for their element rather than from its own
  // typing (an undo, a removed image): the element shows them even while it has
  // the focus, with the caret where the operation asked (null: where it is).
  private rewrites = new WeakMap<Block, CaretPlace | null>();

  private undoStack: HistoryStep[] = [];
  private redoStack: HistoryStep[] = [];
  private lastSnapshot: Block[];
  private lastSelection: BlockSelection | null = null;
  private skipRecord = false;
  private inTransaction = false;
  // The typing of the batch not yet observed ('other': the batch did more than type), and of the step last recorded.
  private typingPending: { blockId: string; time: number } | 'other' | null = null;
  private lastTyping: { blockId: string; time: number } | null = null;

  private listeners = new Set<() => void>();
  private shown: DocumentStoreApi;

  constructor(initial?: Block[]) {
    this.blocks = initial && initial.length > 0 ? initial : [newBlock('p', '')];
    this.lastSnapshot = this.blocks;
    this.shown = this.withView();
  }

  view(): StoreView {
    return { blocks: this.blocks, caretAsk: this.caretAsk, source: this.source };
  }

  // The operations are this store's own; the view is the one of this moment.
  private withView(): DocumentStoreApi {
    return Object.assign(Object.create(this) as DocumentStore, this.view());
  }

  /** Called after every operation: the hook renders again and then observes. */
  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  /** The view of the latest operation with the operations: a new object after each one. */
  api = (): DocumentStoreApi => this.shown;

  private changed(): void {
    this.shown = this.withView();
    for (const listener of [...this.listeners]) listener();
  }

  private setList(next: Block[], op?: OperationTime & { blockId: string }): void {
    if (next === this.blocks) return;
    this.blocks = next;
    const typing = op && (op.kind ?? 'typing') === 'typing' && this.typingPending !== 'other';
    this.typingPending = typing ? { blockId: op.blockId, time: op.time ?? now() } : 'other';
  }

  // The caret goes to the block (null: nowhere asked), and the caret placer is asked to put it there.
  private focus(id: string | null, caret: CaretPlace | null = null): void {
    if (id === null) {
      this.caretAsk = null;
      return;
    }
    this.caretAsk = { blockId: id, place: caret };
    this.selection = this.selectionAt(id, caret);
  }

  private selectionAt(id: string, caret: CaretPlace | null): BlockSelection {
    if (caret && 'offset' in caret) return pointSelection(id, caret.offset, caret.to);
    // The end, or a column the page finds: the selection read back from the page says which offset.
    const length = getBlock(this.blocks, id)?.content.length ?? 0;
    return pointSelection(id, caret && caret.column.dir === 1 ? 0 : length);
  }

  /** The selection the page shows, read back from it; no render, no history step. */
  readSelection = (selection: BlockSelection | null): void => {
    this.selection = selection;
    // Between batches a moved caret is where the next step starts.
    if (this.blocks === this.lastSnapshot && !this.inTransaction) this.lastSelection = selection;
  };

  /** Whether `ask` is still to be written; the caret placer takes it once (no render: the request is done). */
  takeCaretAsk = (ask: CaretAsk): boolean => {
    if (this.caretAsk !== ask) return false;
    this.caretAsk = null;
    return true;
  };

  /** The caret request not yet written, read live. */
  pendingCaretAsk = (): CaretAsk | null => this.caretAsk;

  /** The caret an operation that was not the element's own typing asked for in `block`; undefined for an echo. */
  rewriteCaret = (block: Block): CaretPlace | null | undefined =>
    this.rewrites.has(block) ? this.rewrites.get(block)! : undefined;

  /** The blocks and the selection, as key commands read them. */
  state = (): { blocks: Block[]; selection: BlockSelection | null } => ({ blocks: this.blocks, selection: this.selection });

  // The blocks an undo or redo brings back that differ from those it replaces; the one of the selection gets its caret.
  private markRestored(before: Block[], after: Block[], selection: BlockSelection | null, place: CaretPlace | null): void {
    const old = new Map(flattenBlocks(before).map((b) => [b.id, b]));
    for (const b of flattenBlocks(after)) {
      if (old.get(b.id) !== b) this.rewrites.set(b, selection && b.id === selection.head.blockId ? place : null);
    }
  }

  private pushUndo(step: HistoryStep): void {
    this.undoStack.push(step);
    if (this.undoStack.length > HISTORY_LIMIT) this.undoStack.shift();
  }

  private endTypingBurst(): void {
    this.typingPending = null;
    this.lastTyping = null;
  }

  /** Records the history step of the batch that was just applied. */
  observe(): void {
    if (this.inTransaction) return;
    if (this.skipRecord) {
      this.skipRecord = false;
      this.lastSnapshot = this.blocks;
      this.lastSelection = this.selection;
      return;
    }
    if (this.blocks === this.lastSnapshot) {
      this.lastSelection = this.selection;
      return;
    }
    const typing = this.typingPending === 'other' ? null : this.typingPending;
    this.typingPending = null;
    const last = this.lastTyping;
    const top = this.undoStack[this.undoStack.length - 1];
    // Typing goes on in the step of the typing before it: in the same block, without a pause.
    if (typing && last && top && last.blockId === typing.blockId && typing.time - last.time < TYPING_MERGE_MS) {
      top.after = this.selection;
    } else {
      this.pushUndo({ blocks: this.lastSnapshot, before: this.lastSelection, after: this.selection });
      this.redoStack = [];
    }
    this.lastTyping = typing;
    this.lastSnapshot = this.blocks;
    this.lastSelection = this.selection;
  }

  /**
   * `caret`: the place to keep, as the index of a shown block and an offset in it.
   * `source`: the reading the list comes from (none: every block is new).
   */
  replaceAll = (list: Block[], caret?: BlockCaret | null, source: DocumentSource | null = null): void => {
    this.source = source;
    this.undoStack = [];
    this.redoStack = [];
    this.endTypingBurst();
    this.skipRecord = true;
    this.showList(list, caret);
  };

  // A whole new list on screen, the caret at the same place in it.
  private showList(list: Block[], caret: BlockCaret | null | undefined): void {
    this.blocks = list.length > 0 ? list : [newBlock('p', '')];
    const shown = caret ? visibleBlocks(this.blocks) : [];
    const at = caret ? shown[Math.min(caret.index, shown.length - 1)] : undefined;
    // Dividers and tables take no caret of their own.
    const target = at && at.type !== 'divider' && at.type !== 'table' ? at : undefined;
    this.focus(target ? target.id : null, caret ? { offset: caret.offset } : null);
    // The blocks the selection was in are gone; the page's is read back when it moves.
    if (!target) this.selection = null;
    this.changed();
  }

  /** Like replaceAll, but as one step of the history: one undo brings back the list before it. */
  replaceAsStep = (list: Block[], caret?: BlockCaret | null, source: DocumentSource | null = null): void => {
    this.endTypingBurst();
    const before = this.selection;
    const undone = this.blocks;
    this.redoStack = [];
    this.skipRecord = true;
    this.source = source;
    this.showList(list, caret);
    this.pushUndo({ blocks: undone, before, after: this.selection });
  };

  /** The text written is remembered as the blocks' source; the blocks, the caret and the history stay. */
  adoptSource = (source: DocumentSource): void => {
    this.source = source;
    this.changed();
  };

  /** `caret`: the text does not come from the element's typing; it is shown there with the caret at that place. */
  updateContent = (id: string, text: string, caret?: CaretPlace, op: OperationTime = {}): void => {
    this.setList(
      mapBlockIf(
        this.blocks,
        id,
        // A text set for the element is shown there even when the store holds it already.
        (b) => b.content !== text || caret !== undefined,
        (b) => {
          const next = { ...b, content: text };
          if (caret) this.rewrites.set(next, caret);
          return next;
        },
      ),
      { ...op, blockId: id },
    );
    if (caret && 'offset' in caret) this.selection = this.selectionAt(id, caret);
    this.changed();
  };

  updateTableCell = (id: string, row: number, col: number, text: string, op: OperationTime = {}): void => {
    const fits = (b: Block) =>
      b.type === 'table' && b.rows !== undefined && col >= 0 && col < (b.rows[row]?.length ?? 0) && b.rows[row][col] !== text;
    const next = mapBlockIf(this.blocks, id, fits, (b) => {
      const rows = b.rows!.slice();
      rows[row] = rows[row].slice();
      rows[row][col] = text;
      return { ...b, rows };
    });
    this.setList(next, { ...op, blockId: id });
    this.changed();
  };

  updateBody = (id: string, body: string): void => {
    this.setList(mapBlock(this.blocks, id, (b) => ({ ...b, body })));
    this.changed();
  };

  toggleChecked = (id: string): void => {
    this.setList(mapBlock(this.blocks, id, (b) => ({ ...b, checked: !(b.checked ?? false) })));
    this.changed();
  };

  toggleCollapsed = (id: string): void => {
    this.setList(mapBlock(this.blocks, id, (b) => ({ ...b, collapsed: !(b.collapsed ?? false) })));
    this.changed();
  };

  changeType = (id: string, type: BlockType, clear = false): void => {
    // A table's cells live in its rows, which no other type shows or saves.
    if (getBlock(this.blocks, id)?.type === 'table') return;
    this.setList(
      spliceBlock(this.blocks, id, (b) => {
        const content = clear ? '' : b.content;
        // Only toggles show and save children: another type gets them after itself.
        if (b.type === 'toggle' && type !== 'toggle' && b.children && b.children.length > 0) {
          const { children, ...rest } = b;
          return [{ ...rest, type, content }, ...children];
        }
        return blockPerLine({ ...b, type, content });
      }),
    );
    this.focus(id);
    this.changed();
  };

  insertAfter = (id: string, type: BlockType = 'p'): string => {
    const block = newBlock(type, '', listIndent(type, getBlock(this.blocks, id)));
    this.setList(insertSibling(this.blocks, id, 'after', block));
    this.focus(block.id);
    this.changed();
    return block.id;
  };

  insertBefore = (id: string, type: BlockType = 'p', keepFocus = true): string => {
    const block = newBlock(type, '');
    this.setList(insertSibling(this.blocks, id, 'before', block));
    if (!keepFocus) this.focus(block.id);
    this.changed();
    return block.id;
  };

  insertAsFirstChild = (id: string, type: BlockType = 'p'): string => {
    const block = newBlock(type, '');
    this.setList(prependChildBlock(this.blocks, id, block));
    this.focus(block.id);
    this.changed();
    return block.id;
  };

  insertAsLastChild = (id: string | null, type: BlockType = 'p'): string => {
    const block = newBlock(type, '');
    this.setList(appendChildBlock(this.blocks, id, block));
    this.focus(block.id);
    this.changed();
    return block.id;
  };

  /** Puts whole blocks after the block, as its first children, or in its place; the focus goes to the last. */
  insertBlocks = (id: string, position: InsertPosition, list: Block[]): void => {
    if (list.length === 0 || !findBlock(this.blocks, id)) return;
    const next =
      position === 'into-start'
        ? mapBlock(this.blocks, id, (b) => ({ ...b, children: [...list, ...(b.children ?? [])] }))
        : spliceBlock(this.blocks, id, (b) => (position === 'after' ? [b, ...list] : list));
    this.setList(next);
    this.focus(list[list.length - 1].id);
    this.changed();
  };

  enterToggleChild = (id: string, title: string, rest: string): string => {
    const para = newBlock('p', rest);
    this.setList(
      mapBlockIf(
        this.blocks,
        id,
        (b) => b.type === 'toggle',
        (b) => ({
          ...b,
          content: title,
          collapsed: false,
          children: [para, ...(b.children ?? [])],
        }),
      ),
    );
    this.focus(para.id);
    this.changed();
    return para.id;
  };

  enterToggleSibling = (id: string, title: string, rest: string): string => {
    const toggle = newBlock('toggle', rest, { children: [], collapsed: true });
    const titled = mapBlockIf(
      this.blocks,
      id,
      (b) => b.type === 'toggle',
      (b) => ({ ...b, content: title }),
    );
    this.setList(insertSibling(titled, id, 'after', toggle));
    this.focus(toggle.id);
    this.changed();
    return toggle.id;
  };

  splitBlock = (id: string, offset: number, type: BlockType): string => {
    const block = getBlock(this.blocks, id);
    const text = block?.content ?? '';
    const at = Math.min(Math.max(0, offset), text.length);
    // Code is split as it is; elsewhere both parts keep the markup around them.
    const { head, tail } = block?.type === 'code' ? { head: text.slice(0, at), tail: text.slice(at) } : splitInline(text, at);
    const created = newBlock(type, tail, listIndent(type, block));
    if (block) {
      let list = mapBlock(this.blocks, id, (b) => ({ ...b, content: head }));
      for (const part of blockPerLine(created).reverse()) list = insertSibling(list, id, 'after', part);
      this.setList(list);
    }
    this.focus(created.id);
    this.changed();
    return created.id;
  };

  mergeWithPrevious = (id: string): MergeResult | null => {
    const loc = findBlock(this.blocks, id);
    if (!loc || !joinsPrevious(this.blocks, id)) return null;
    const prev = loc.container[loc.index - 1];
    const block = loc.container[loc.index];
    // A star shown as text ending the one must not pair with markup opening the other.
    const joined = joinKeepingLiterals(prev.content, block.content, {
      text: prev.content + block.content,
      at: prev.content.length,
    });
    const caretOffset = joined.at;
    const merged = mapBlock(this.blocks, prev.id, (p) => ({ ...p, content: joined.text }));
    this.setList(deleteBlock(merged, id));
    this.focus(prev.id, { offset: caretOffset });
    this.changed();
    return { mergedId: prev.id, caretOffset };
  };

  unwrapToggle = (id: string): string | null => {
    const block = getBlock(this.blocks, id);
    if (!block || block.type !== 'toggle') return null;
    const para = newBlock('p', block.content);
    this.setList(spliceBlock(this.blocks, id, (b) => [para, ...(b.children ?? [])]));
    this.focus(para.id);
    this.changed();
    return para.id;
  };

  remove = (id: string): void => {
    const loc = findBlock(this.blocks, id);
    if (!loc) return;
    if (loc.parent === null && this.blocks.length <= 1) return;
    const visible = visibleBlocks(this.blocks);
    const i = visible.findIndex((b) => b.id === id);
    const removed = subtreeIds(loc.container[loc.index]);
    const next = deleteBlock(this.blocks, id);
    const above = i > 0 ? visible[i - 1] : undefined;
    const below = visible.slice(i + 1).find((b) => !removed.has(b.id));
    const target = above ?? below ?? loc.parent ?? next[0];
    this.setList(next);
    this.focus(target ? target.id : null);
    this.changed();
  };

  /** `x`: the caret's column, kept in the neighbour when given. */
  focusNeighbor = (id: string, dir: -1 | 1, x?: number): void => {
    const visible = visibleBlocks(this.blocks);
    const target = visible.findIndex((b) => b.id === id) + dir;
    if (target >= 0 && target < visible.length) {
      this.focus(visible[target].id, x === undefined ? null : { column: { x, dir } });
      this.changed();
    }
  };

  /** Focuses the block with the caret at `offset` of its content; `face: 'source'`: showing its source. */
  focusAt = (id: string, offset: number, face?: 'source'): void => {
    if (!getBlock(this.blocks, id)) return;
    this.focus(id, face ? { offset, face } : { offset });
    this.changed();
  };

  move = (id: string, targetId: string, position: MovePosition): void => {
    if (id === targetId || isDescendant(this.blocks, id, targetId)) return;
    const block = getBlock(this.blocks, id);
    if (!block || !getBlock(this.blocks, targetId)) return;
    const without = deleteBlock(this.blocks, id);
    let next: Block[];
    if (position === 'into-start') next = prependChildBlock(without, targetId, block);
    else if (position === 'into-end') next = appendChildBlock(without, targetId, block);
    else next = insertSibling(without, targetId, position, block);
    this.setList(next);
    this.changed();
  };

  indent = (id: string): void => {
    const loc = findBlock(this.blocks, id);
    if (!loc || loc.index === 0) return;
    const current = loc.container[loc.index].indent ?? 0;
    const previous = loc.container[loc.index - 1].indent ?? 0;
    if (current > previous) return;
    this.setList(mapBlock(this.blocks, id, (b) => ({ ...b, indent: current + 1 })));
    this.changed();
  };

  outdent = (id: string): void => {
    this.setList(
      mapBlockIf(
        this.blocks,
        id,
        (b) => (b.indent ?? 0) > 0,
        (b) => ({ ...b, indent: (b.indent ?? 0) - 1 }),
      ),
    );
    this.changed();
  };

  undo = (): boolean => {
    const step = this.undoStack.pop();
    if (!step) return false;
    this.redoStack.push({ ...step, blocks: this.blocks });
    this.restore(step.blocks, step.before);
    return true;
  };

  redo = (): boolean => {
    const step = this.redoStack.pop();
    if (!step) return false;
    this.undoStack.push({ ...step, blocks: this.blocks });
    this.restore(step.blocks, step.after);
    return true;
  };

  // The blocks of a history step, the caret where the step had it, its block showing its source as it did while edited.
  // Without a selection in the editor (the page's is elsewhere) the caret is not pulled back into it.
  private restore(list: Block[], selection: BlockSelection | null): void {
    this.endTypingBurst();
    this.skipRecord = true;
    const at = this.selection && selection && getBlock(list, selection.head.blockId) ? selection : null;
    const place = at ? placeOf(at, 'source') : null;
    this.markRestored(this.blocks, list, at, place);
    this.blocks = list;
    if (at) {
      this.caretAsk = { blockId: at.head.blockId, place };
      this.selection = at;
    }
    this.changed();
  }

  beginTransaction = (): void => {
    if (this.inTransaction) return;
    this.inTransaction = true;
    this.pushUndo({ blocks: this.lastSnapshot, before: this.lastSelection, after: null });
    this.redoStack = [];
    this.changed();
  };

  endTransaction = (): void => {
    if (!this.inTransaction) return;
    this.inTransaction = false;
    this.skipRecord = true;
    this.endTypingBurst();
    const top = this.undoStack[this.undoStack.length - 1];
    if (top) top.after = this.selection;
    this.changed();
  };
}

// mapBlock that leaves the list identical when the block is not to change.
function mapBlockIf(blocks: Block[], id: string, when: (b: Block) => boolean, change: (b: Block) => Block): Block[] {
  const block = getBlock(blocks, id);
  if (!block || !when(block)) return blocks;
  return mapBlock(blocks, id, change);
}
