import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { newBlock, type Block, type BlockType } from './block';
import { flattenBlocks, getBlock } from './blockTree';
import { DocumentStore, HISTORY_LIMIT, rewriteCaret, type CaretPlace } from './documentStore';
import { markdownToBlocks } from '../markdown/markdownReader';
import { blocksToMarkdown } from '../markdown/markdownWriter';

// One page event: the operations, then the store's one observation.
function event(store: DocumentStore, run: () => void): void {
  run();
  store.observe();
}

function storeOf(...blocks: Block[]) {
  const store = new DocumentStore();
  store.replaceAll(blocks);
  store.observe();
  return store;
}

const texts = (store: DocumentStore) => flattenBlocks(store.blocks).map((b) => b.content);

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('history', () => {
  it('replaceAll puts an empty paragraph for an empty list and clears history', () => {
    const store = storeOf(newBlock('p', 'a'));
    event(store, () => store.updateContent(store.blocks[0].id, 'b'));
    event(store, () => store.replaceAll([]));
    expect(store.blocks).toHaveLength(1);
    expect(store.blocks[0]).toMatchObject({ type: 'p', content: '' });
    expect(store.focusId).toBeNull();
    expect(store.undo()).toBe(false);
  });

  it('replaceAsStep after replaceAll: one undo brings back the first list, redo the second, nothing further back', () => {
    const store = storeOf(newBlock('p', 'a'));
    event(store, () => {
      store.replaceAll([newBlock('p', 'theirs')]);
      store.replaceAsStep([newBlock('p', 'mine')], { index: 0, offset: 2 });
    });
    expect(texts(store)).toEqual(['mine']);
    expect(store.focusId).toBe(store.blocks[0].id);
    expect(store.undo()).toBe(true);
    expect(texts(store)).toEqual(['theirs']);
    expect(store.undo()).toBe(false);
    expect(store.redo()).toBe(true);
    expect(texts(store)).toEqual(['mine']);
  });

  it.each<[string, number, number]>([
    ['quick typing is one step', 599, 1],
    ['a pause of 600 ms splits it', 600, 2],
  ])('%s', (_name, pauseAfterA, undos) => {
    const p = newBlock('p', '');
    const store = storeOf(p);
    event(store, () => store.updateContent(p.id, 'a'));
    vi.advanceTimersByTime(pauseAfterA);
    event(store, () => store.updateContent(p.id, 'ab'));
    vi.advanceTimersByTime(300);
    event(store, () => store.updateContent(p.id, 'abc'));
    for (let i = 0; i < undos; i++) {
      expect(store.undo()).toBe(true);
      store.observe();
    }
    expect(store.blocks[0].content).toBe('');
    expect(store.undo()).toBe(false);
  });

  it('typing, a split and typing again are three steps', () => {
    const p = newBlock('p', '');
    const store = storeOf(p);
    event(store, () => store.updateContent(p.id, 'ab'));
    let second = '';
    event(store, () => (second = store.splitBlock(p.id, 1, 'p')));
    event(store, () => store.updateContent(second, 'bc'));
    const steps: string[][] = [];
    while (store.undo()) {
      store.observe();
      steps.push(texts(store));
    }
    expect(steps).toEqual([['a', 'b'], ['ab'], ['']]);
  });

  it('typing in two blocks within 600 ms is one step', () => {
    const [a, b] = [newBlock('p', ''), newBlock('p', '')];
    const store = storeOf(a, b);
    event(store, () => store.updateContent(a.id, 'x'));
    vi.advanceTimersByTime(100);
    event(store, () => store.updateContent(b.id, 'y'));
    store.undo();
    expect(texts(store)).toEqual(['', '']);
  });

  it('keeps at most 100 steps', () => {
    const p = newBlock('p', '');
    const store = storeOf(p);
    for (let i = 1; i <= HISTORY_LIMIT + 1; i++) event(store, () => store.toggleChecked(p.id));
    let undone = 0;
    while (store.undo()) {
      undone++;
      store.observe();
    }
    expect(undone).toBe(HISTORY_LIMIT);
    expect(store.blocks[0].checked).toBe(true);
  });

  it('a new change after undo empties redo', () => {
    const p = newBlock('p', '');
    const store = storeOf(p);
    event(store, () => store.toggleChecked(p.id));
    event(store, () => store.undo());
    event(store, () => store.toggleCollapsed(p.id));
    expect(store.redo()).toBe(false);
  });

  it('redo goes forward again; both mark the blocks they bring back, and only those, for their elements to show', () => {
    const p = newBlock('p', '');
    const q = newBlock('p', 'q');
    const store = storeOf(p, q);
    event(store, () => store.toggleChecked(p.id));
    event(store, () => store.undo());
    expect(store.blocks[0].checked).toBeUndefined();
    expect(rewriteCaret(store.blocks[0])).toBeNull();
    expect(rewriteCaret(store.blocks[1])).toBeUndefined();
    event(store, () => store.redo());
    expect(store.blocks[0].checked).toBe(true);
    expect(rewriteCaret(store.blocks[0])).toBeNull();
    expect(rewriteCaret(store.blocks[1])).toBeUndefined();
    expect(store.redo()).toBe(false);
    expect(storeOf(newBlock()).undo()).toBe(false);
  });

  it('text set for an element rather than typed in it carries the caret; typed text is its echo', () => {
    const p = newBlock('p', 'ab');
    const store = storeOf(p);
    store.updateContent(p.id, 'abc');
    expect(rewriteCaret(store.blocks[0])).toBeUndefined();
    store.updateContent(p.id, 'c', { offset: 0 });
    expect(rewriteCaret(store.blocks[0])).toEqual({ offset: 0 });
    store.updateContent(p.id, 'cd');
    expect(rewriteCaret(store.blocks[0])).toBeUndefined();
  });

  it('a transaction is one step however it is opened', () => {
    const p = newBlock('p', 'a');
    const store = storeOf(p);
    event(store, () => {
      store.beginTransaction();
      store.beginTransaction();
      store.changeType(p.id, 'h1');
      store.insertAfter(p.id);
      store.endTransaction();
    });
    event(store, () => store.toggleChecked(p.id));
    store.undo();
    store.observe();
    expect(store.undo()).toBe(true);
    expect(store.blocks).toHaveLength(1);
    expect(store.blocks[0].type).toBe('p');
    expect(store.undo()).toBe(false);
  });

  it('batched operations see each other and make one step', () => {
    const p = newBlock('p', 'a');
    const store = storeOf(p);
    event(store, () => {
      const id = store.insertAfter(p.id);
      store.updateContent(id, 'filled');
    });
    expect(texts(store)).toEqual(['a', 'filled']);
    store.undo();
    expect(texts(store)).toEqual(['a']);
  });

  it('an edit shares every untouched block', () => {
    const list = Array.from({ length: 5 }, (_, i) => newBlock('p', String(i)));
    const store = storeOf(...list);
    event(store, () => store.updateContent(list[2].id, 'x'));
    expect(store.blocks.filter((b, i) => b === list[i])).toHaveLength(4);
    const before = store.blocks;
    event(store, () => store.updateContent(list[2].id, 'x'));
    expect(store.blocks).toBe(before);
  });
});

describe('operations', () => {
  it('remove refuses the last top-level block but not an only child', () => {
    const child = newBlock('p', 'c');
    const t = newBlock('toggle', 't', { children: [child] });
    const store = storeOf(t);
    store.remove(t.id);
    expect(store.blocks).toHaveLength(1);
    store.remove(child.id);
    expect(store.blocks[0].children).toEqual([]);
    expect(store.focusId).toBe(t.id);
  });

  it('remove of a first open toggle focuses the block after its children', () => {
    const t = newBlock('toggle', 't', { children: [newBlock('p', 'c1'), newBlock('p', 'c2')] });
    const after = newBlock('p', 'after');
    const store = storeOf(t, after);
    store.remove(t.id);
    expect(store.focusId).toBe(after.id);
    const [a, b] = [newBlock('p', 'a'), newBlock('p', 'b')];
    const store2 = storeOf(a, b);
    store2.remove(b.id);
    expect(store2.focusId).toBe(a.id);
  });

  it('indent follows the block before it, outdent stops at 0', () => {
    const [a, b] = [newBlock('p', 'a'), newBlock('p', 'b')];
    const store = storeOf(a, b);
    store.indent(a.id);
    expect(getBlock(store.blocks, a.id)!.indent).toBeUndefined();
    store.indent(b.id);
    store.indent(b.id);
    expect(getBlock(store.blocks, b.id)!.indent).toBe(1);
    store.outdent(b.id);
    expect(getBlock(store.blocks, b.id)!.indent).toBe(0);
    const before = store.blocks;
    store.outdent(b.id);
    expect(store.blocks).toBe(before);
  });

  it.each<[string, (store: DocumentStore, ids: Record<string, string>) => unknown]>([
    ['first child of a toggle', (s, ids) => s.mergeWithPrevious(ids.child)],
    ['after a code block', (s, ids) => s.mergeWithPrevious(ids.afterCode)],
    ['after a toggle', (s, ids) => s.mergeWithPrevious(ids.code)],
    ['unknown id', (s) => s.mergeWithPrevious('nope')],
    ['lines into a block written on one line', (s, ids) => s.mergeWithPrevious(ids.lines)],
  ])('mergeWithPrevious refuses: %s', (_name, run) => {
    const child = newBlock('p', 'c');
    const toggle = newBlock('toggle', 't', { children: [child] });
    const code = newBlock('code', 'x');
    const afterCode = newBlock('p', 'y');
    const lines = newBlock('code', 'l1\nl2');
    const store = storeOf(toggle, code, afterCode, lines);
    const before = store.blocks;
    expect(run(store, { child: child.id, code: code.id, afterCode: afterCode.id, lines: lines.id })).toBeNull();
    expect(store.blocks).toBe(before);
  });

  it('mergeWithPrevious joins into the previous block', () => {
    const [a, b] = [newBlock('h1', 'ab'), newBlock('p', 'cd', { indent: 1 })];
    const store = storeOf(a, b);
    expect(store.mergeWithPrevious(b.id)).toEqual({ mergedId: a.id, caretOffset: 2 });
    expect(store.blocks).toEqual([{ ...a, content: 'abcd' }]);
    expect(store.focusId).toBe(a.id);
  });

  it('move refuses a move into its own subtree and moves otherwise', () => {
    const inner = newBlock('toggle', 'inner', { children: [] });
    const outer = newBlock('toggle', 'outer', { children: [inner] });
    const p = newBlock('p', 'p');
    const store = storeOf(outer, p);
    const before = store.blocks;
    store.move(outer.id, inner.id, 'into-end');
    store.move(outer.id, outer.id, 'after');
    expect(store.blocks).toBe(before);
    store.move(p.id, inner.id, 'into-start');
    expect(texts(store)).toEqual(['outer', 'inner', 'p']);
    store.move(p.id, outer.id, 'before');
    expect(texts(store)).toEqual(['p', 'outer', 'inner']);
    expect(getBlock(store.blocks, p.id)).toBe(p);
  });

  it.each<[number, string, string]>([
    [99, 'abc', ''],
    [0, '', 'abc'],
    [1, 'a', 'bc'],
    [-5, '', 'abc'],
  ])('splitBlock at %i', (offset, kept, moved) => {
    const p = newBlock('todo', 'abc', { indent: 2, checked: true });
    const store = storeOf(p);
    const id = store.splitBlock(p.id, offset, 'todo');
    expect(store.blocks.map((b) => b.content)).toEqual([kept, moved]);
    expect(getBlock(store.blocks, id)).toMatchObject({ type: 'todo', indent: 2 });
    expect(getBlock(store.blocks, id)!.checked).toBeUndefined();
    expect(store.focusId).toBe(id);
  });

  it.each<[BlockType, string, string[]]>([
    ['p', 'a **bc** d', ['a **b**', '**c** d']],
    ['code', 'a **bc** d', ['a **b', 'c** d']],
    // Lines split off a code block into paragraphs: one paragraph per line.
    ['code', 'a = 1;\nb()\nc', ['a = 1', ';', 'b()', 'c']],
  ])('splitBlock in markup of a %s block', (type, content, contents) => {
    const block = newBlock(type, content);
    const store = storeOf(block);
    const id = store.splitBlock(block.id, 5, 'p');
    expect(store.blocks.map((b) => b.content)).toEqual(contents);
    expect(store.blocks.slice(1).map((b) => b.type)).toEqual(contents.slice(1).map(() => 'p'));
    expect(store.focusId).toBe(id);
    expect(markdownToBlocks(blocksToMarkdown(store.blocks)).map((b) => b.content)).toEqual(contents);
  });

  it('focusNeighbor walks visible blocks only', () => {
    const hidden = newBlock('p', 'hidden');
    const closed = newBlock('toggle', 't', { collapsed: true, children: [hidden] });
    const [a, z] = [newBlock('p', 'a'), newBlock('p', 'z')];
    const store = storeOf(a, closed, z);
    store.focusNeighbor(closed.id, 1);
    expect(store.focusId).toBe(z.id);
    store.consumeFocus();
    store.focusNeighbor(z.id, 1);
    expect(store.focusId).toBeNull();
    store.focusNeighbor('missing', 1);
    expect(store.focusId).toBe(a.id);
  });

  it('insertAfter takes the indent only for list types and always sets focus', () => {
    const b = newBlock('ul', 'x', { indent: 2 });
    const store = storeOf(b);
    const li = store.insertAfter(b.id, 'ul');
    const para = store.insertAfter(b.id);
    expect(getBlock(store.blocks, li)!.indent).toBe(2);
    expect(getBlock(store.blocks, para)!.indent).toBeUndefined();
    const ghost = store.insertAfter('missing');
    expect(store.focusId).toBe(ghost);
    const before = store.insertBefore(b.id);
    expect(store.focusId).toBe(ghost);
    expect(store.blocks[0].id).toBe(before);
    store.insertBefore(b.id, 'p', false);
    expect(store.focusId).toBe(store.blocks[1].id);
  });

  it.each<['after' | 'into-start' | 'instead', string]>([
    ['after', 'T|c|x|y'],
    ['into-start', 'T|x|y|c'],
    ['instead', 'x|y'],
  ])('insertBlocks %s puts whole blocks there as one step, the focus on the last', (position, order) => {
    const child = newBlock('p', 'c');
    const toggle = newBlock('toggle', 'T', { collapsed: false, children: [child] });
    const store = storeOf(toggle);
    const table = newBlock('table', '', { rows: [['x']], align: ['left'] });
    const list = [{ ...table, content: 'x' }, newBlock('todo', 'y', { checked: true })];
    event(store, () => store.insertBlocks(toggle.id, position, list));
    expect(texts(store).join('|')).toBe(order);
    expect(store.focusId).toBe(list[1].id);
    expect(getBlock(store.blocks, list[1].id)).toBe(list[1]);
    const inside = position === 'into-start' ? store.blocks[0].children!.map((b) => b.id) : store.blocks.map((b) => b.id);
    expect(inside).toContain(list[0].id);
    expect(store.undo()).toBe(true);
    expect(store.blocks).toEqual([toggle]);
  });

  it('enters toggles as child and sibling', () => {
    const t = newBlock('toggle', 'old', { collapsed: true, children: [newBlock('p', 'kid')] });
    const store = storeOf(t);
    const child = store.enterToggleChild(t.id, 'Title', 'rest');
    expect(store.blocks[0]).toMatchObject({ content: 'Title', collapsed: false });
    expect(texts(store)).toEqual(['Title', 'rest', 'kid']);
    expect(store.focusId).toBe(child);
    const sibling = store.enterToggleSibling(t.id, 'T2', 'next');
    expect(getBlock(store.blocks, sibling)).toMatchObject({ type: 'toggle', content: 'next', collapsed: true, children: [] });
    expect(store.blocks[0].content).toBe('T2');
  });

  it('unwrapToggle puts a paragraph and the children in its place', () => {
    const kid = newBlock('p', 'kid');
    const t = newBlock('toggle', 'T', { indent: 1, children: [kid] });
    const store = storeOf(t);
    const id = store.unwrapToggle(t.id);
    expect(store.blocks).toEqual([{ id, type: 'p', content: 'T' }, kid]);
    expect(store.unwrapToggle(kid.id)).toBeNull();
  });

  it('changeType of a toggle with children moves them after it, in one step', () => {
    const kids = [newBlock('p', 'k1'), newBlock('ul', 'k2')];
    const t = newBlock('toggle', 'T', { children: kids });
    const store = storeOf(t);
    event(store, () => store.changeType(t.id, 'h2'));
    expect(store.blocks.map((b) => [b.type, b.content])).toEqual([
      ['h2', 'T'],
      ['p', 'k1'],
      ['ul', 'k2'],
    ]);
    expect(store.blocks[0].children).toBeUndefined();
    expect(store.focusId).toBe(t.id);
    store.undo();
    expect(store.blocks).toEqual([t]);
  });

  it('changeType of a block of several lines into a type written on one line makes a block per line', () => {
    const code = newBlock('code', 'a = 1;\nb()');
    const store = storeOf(code);
    event(store, () => store.changeType(code.id, 'h1'));
    expect(store.blocks.map((b) => [b.type, b.content])).toEqual([
      ['h1', 'a = 1;'],
      ['h1', 'b()'],
    ]);
    expect(markdownToBlocks(blocksToMarkdown(store.blocks)).map((b) => [b.type, b.content])).toEqual([
      ['h1', 'a = 1;'],
      ['h1', 'b()'],
    ]);
    store.undo();
    expect(store.blocks).toEqual([code]);
    const quote = newBlock('quote', 'q\nr');
    store.replaceAll([quote]);
    store.changeType(quote.id, 'code');
    expect(store.blocks).toEqual([{ ...quote, type: 'code' }]);
  });

  it('changeType keeps fields and clears content on request; a table keeps its type and cells', () => {
    const table = newBlock('table', '', { rows: [['a']] });
    const p = newBlock('p', 'text', { indent: 1 });
    const store = storeOf(table, p);
    store.changeType(p.id, 'code', true);
    const converted = store.blocks;
    store.changeType(table.id, 'p');
    expect(store.blocks).toBe(converted);
    expect(store.blocks[1]).toMatchObject({ type: 'code', content: '', indent: 1 });
    expect(store.blocks[0]).toMatchObject({ type: 'table', rows: [['a']] });
  });

  it('updateTableCell changes existing cells only', () => {
    const table = newBlock('table', '', { rows: [['h1', 'h2'], ['a']] });
    const store = storeOf(table);
    store.updateTableCell(table.id, 1, 0, 'A');
    const after = store.blocks;
    store.updateTableCell(table.id, 1, 1, 'x');
    store.updateTableCell(table.id, 5, 0, 'x');
    expect(store.blocks).toBe(after);
    expect(store.blocks[0].rows).toEqual([['h1', 'h2'], ['A']]);
    expect(table.rows).toEqual([['h1', 'h2'], ['a']]);
  });
});

describe('the caret across a replacement', () => {
  // [shown blocks before, the caret's place, the new list's texts, the block focused and the offset asked]
  const cases: [string, { index: number; offset: number }, string[], string, number][] = [
    ['same index', { index: 1, offset: 3 }, ['x', 'y', 'z'], 'y', 3],
    ['index past the new end', { index: 5, offset: 2 }, ['only'], 'only', 2],
  ];
  it.each(cases)('%s', (_label, caret, next, focused, offset) => {
    const store = storeOf(newBlock('p', 'a'));
    const list = next.map((t) => newBlock('p', t));
    store.replaceAll(list, caret);
    const id = store.focusId!;
    expect(getBlock(store.blocks, id)?.content).toBe(focused);
    expect(store.consumeFocus()).toEqual({ offset });
    expect(store.consumeFocus()).toBeNull();
  });

  it('without a caret nothing is focused', () => {
    const store = storeOf(newBlock('p', 'a'));
    store.replaceAll([newBlock('p', 'b')]);
    expect(store.focusId).toBeNull();
  });

  it('focusAt focuses the block and asks for the offset', () => {
    const b = newBlock('p', 'hello');
    const store = storeOf(newBlock('p', 'a'), b);
    store.focusAt(b.id, 5);
    expect(store.focusId).toBe(b.id);
    store.focusAt('missing', 1);
    expect(store.focusId).toBe(b.id);
    expect(store.consumeFocus()).toEqual({ offset: 5 });
  });
});

describe('the caret place a focus request carries', () => {
  // [operation on blocks "ab", "cd", "ef", the place the focused block is asked for]
  const cases: [string, (s: DocumentStore, ids: string[]) => void, CaretPlace | null][] = [
    ['a merge: the joint', (s, ids) => s.mergeWithPrevious(ids[1]), { offset: 2 }],
    ['an arrow with a column', (s, ids) => s.focusNeighbor(ids[1], -1, 40), { column: { x: 40, dir: -1 } }],
    ['an arrow without one: the end', (s, ids) => s.focusNeighbor(ids[1], 1), null],
    ['a later focus drops an earlier place', (s, ids) => (s.focusAt(ids[0], 1), s.changeType(ids[2], 'h1')), null],
    ['the latest place wins', (s, ids) => (s.focusAt(ids[0], 1), s.focusAt(ids[0], 0)), { offset: 0 }],
  ];
  it.each(cases)('%s', (_label, run, place) => {
    const list = ['ab', 'cd', 'ef'].map((t) => newBlock('p', t));
    const store = storeOf(...list);
    run(
      store,
      list.map((b) => b.id),
    );
    expect(store.consumeFocus()).toEqual(place);
    expect(store.focusId).toBeNull();
  });
});
