import { describe, expect, it } from 'vitest';
import { newBlock, type Block, type BlockType } from './block';
import { flattenBlocks, getBlock } from './blockTree';
import { DocumentStore, HISTORY_LIMIT, type BlockSelection, type CaretPlace } from './documentStore';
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

// The block the store asks the caret placer to put the caret in.
const asked = (store: DocumentStore) => store.caretAsk?.blockId ?? null;

// The caret placer writing the request: the place asked, and the request is done.
function takeAsk(store: DocumentStore): CaretPlace | null {
  const ask = store.caretAsk;
  return ask && store.takeCaretAsk(ask) ? ask.place : null;
}

const caret = (blockId: string, offset: number, to = offset): BlockSelection => ({
  anchor: { blockId, offset },
  head: { blockId, offset: to },
});

describe('history', () => {
  it('replaceAll puts an empty paragraph for an empty list and clears history', () => {
    const store = storeOf(newBlock('p', 'a'));
    event(store, () => store.updateContent(store.blocks[0].id, 'b'));
    event(store, () => store.replaceAll([]));
    expect(store.blocks).toHaveLength(1);
    expect(store.blocks[0]).toMatchObject({ type: 'p', content: '' });
    expect(asked(store)).toBeNull();
    expect(store.undo()).toBe(false);
  });

  it('replaceAsStep after replaceAll: one undo brings back the first list, redo the second, nothing further back', () => {
    const store = storeOf(newBlock('p', 'a'));
    event(store, () => {
      store.replaceAll([newBlock('p', 'theirs')]);
      store.replaceAsStep([newBlock('p', 'mine')], { index: 0, offset: 2 });
    });
    expect(texts(store)).toEqual(['mine']);
    expect(asked(store)).toBe(store.blocks[0].id);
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
    event(store, () => store.updateContent(p.id, 'a', undefined, { time: 1000 }));
    event(store, () => store.updateContent(p.id, 'ab', undefined, { time: 1000 + pauseAfterA }));
    event(store, () => store.updateContent(p.id, 'abc', undefined, { time: 1300 + pauseAfterA }));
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
    event(store, () => store.updateContent(p.id, 'ab', undefined, { time: 0 }));
    let second = '';
    event(store, () => (second = store.splitBlock(p.id, 1, 'p')));
    event(store, () => store.updateContent(second, 'bc', undefined, { time: 10 }));
    const steps: string[][] = [];
    while (store.undo()) {
      store.observe();
      steps.push(texts(store));
    }
    expect(steps).toEqual([['a', 'b'], ['ab'], ['']]);
  });

  it.each<[string, 'typing' | 'other', number]>([
    ['typing in another block within 600 ms is a step of its own', 'typing', 2],
    ['an edit that is not typing is a step of its own', 'other', 2],
  ])('%s', (_name, kind, undos) => {
    const [a, b] = [newBlock('p', ''), newBlock('p', '')];
    const store = storeOf(a, b);
    event(store, () => store.updateContent(a.id, 'x', undefined, { time: 0 }));
    event(store, () => store.updateContent(kind === 'typing' ? b.id : a.id, 'y', undefined, { kind, time: 100 }));
    for (let i = 0; i < undos; i++) expect(store.undo()).toBe(true);
    expect(texts(store)).toEqual(['', '']);
    expect(store.undo()).toBe(false);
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
    expect(store.rewriteCaret(store.blocks[0])).toBeNull();
    expect(store.rewriteCaret(store.blocks[1])).toBeUndefined();
    event(store, () => store.redo());
    expect(store.blocks[0].checked).toBe(true);
    expect(store.rewriteCaret(store.blocks[0])).toBeNull();
    expect(store.rewriteCaret(store.blocks[1])).toBeUndefined();
    expect(store.redo()).toBe(false);
    expect(storeOf(newBlock()).undo()).toBe(false);
  });

  it('text set for an element rather than typed in it carries the caret; typed text is its echo', () => {
    const p = newBlock('p', 'ab');
    const store = storeOf(p);
    store.updateContent(p.id, 'abc');
    expect(store.rewriteCaret(store.blocks[0])).toBeUndefined();
    store.updateContent(p.id, 'c', { offset: 0 });
    expect(store.rewriteCaret(store.blocks[0])).toEqual({ offset: 0 });
    store.updateContent(p.id, 'cd');
    expect(store.rewriteCaret(store.blocks[0])).toBeUndefined();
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
    expect(asked(store)).toBe(t.id);
  });

  it('remove of a first open toggle focuses the block after its children', () => {
    const t = newBlock('toggle', 't', { children: [newBlock('p', 'c1'), newBlock('p', 'c2')] });
    const after = newBlock('p', 'after');
    const store = storeOf(t, after);
    store.remove(t.id);
    expect(asked(store)).toBe(after.id);
    const [a, b] = [newBlock('p', 'a'), newBlock('p', 'b')];
    const store2 = storeOf(a, b);
    store2.remove(b.id);
    expect(asked(store2)).toBe(a.id);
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
    expect(asked(store)).toBe(a.id);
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
    expect(asked(store)).toBe(id);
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
    expect(asked(store)).toBe(id);
    expect(markdownToBlocks(blocksToMarkdown(store.blocks)).map((b) => b.content)).toEqual(contents);
  });

  it('focusNeighbor walks visible blocks only', () => {
    const hidden = newBlock('p', 'hidden');
    const closed = newBlock('toggle', 't', { collapsed: true, children: [hidden] });
    const [a, z] = [newBlock('p', 'a'), newBlock('p', 'z')];
    const store = storeOf(a, closed, z);
    store.focusNeighbor(closed.id, 1);
    expect(asked(store)).toBe(z.id);
    takeAsk(store);
    store.focusNeighbor(z.id, 1);
    expect(asked(store)).toBeNull();
    store.focusNeighbor('missing', 1);
    expect(asked(store)).toBe(a.id);
  });

  it('insertAfter takes the indent only for list types and always sets focus', () => {
    const b = newBlock('ul', 'x', { indent: 2 });
    const store = storeOf(b);
    const li = store.insertAfter(b.id, 'ul');
    const para = store.insertAfter(b.id);
    expect(getBlock(store.blocks, li)!.indent).toBe(2);
    expect(getBlock(store.blocks, para)!.indent).toBeUndefined();
    const ghost = store.insertAfter('missing');
    expect(asked(store)).toBe(ghost);
    const before = store.insertBefore(b.id);
    expect(asked(store)).toBe(ghost);
    expect(store.blocks[0].id).toBe(before);
    store.insertBefore(b.id, 'p', false);
    expect(asked(store)).toBe(store.blocks[1].id);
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
    expect(asked(store)).toBe(list[1].id);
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
    expect(asked(store)).toBe(child);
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
    expect(asked(store)).toBe(t.id);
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
    const id = asked(store)!;
    expect(getBlock(store.blocks, id)?.content).toBe(focused);
    expect(takeAsk(store)).toEqual({ offset });
    expect(takeAsk(store)).toBeNull();
  });

  it('without a caret nothing is focused, and the selection in the blocks replaced is gone', () => {
    const store = storeOf(newBlock('p', 'a'));
    store.readSelection(caret(store.blocks[0].id, 1));
    store.replaceAll([newBlock('p', 'b')]);
    expect([asked(store), store.selection]).toEqual([null, null]);
  });

  it('focusAt focuses the block and asks for the offset', () => {
    const b = newBlock('p', 'hello');
    const store = storeOf(newBlock('p', 'a'), b);
    store.focusAt(b.id, 5);
    expect(asked(store)).toBe(b.id);
    store.focusAt('missing', 1);
    expect(asked(store)).toBe(b.id);
    expect(takeAsk(store)).toEqual({ offset: 5 });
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
    expect(takeAsk(store)).toEqual(place);
    expect(asked(store)).toBeNull();
  });
});

describe('the selection', () => {
  // [operation on blocks "ab", "cd", "ef" with the caret in "cd" at 1, the selection after it as [text of its block, offset]]
  const cases: [string, (s: DocumentStore, ids: string[]) => void, [string, number]][] = [
    ['a split: the new block at its start', (s, ids) => s.focusAt(s.splitBlock(ids[1], 1, 'p'), 0), ['d', 0]],
    ['a join: the joint', (s, ids) => s.mergeWithPrevious(ids[1]), ['abcd', 2]],
    ['text set with a caret: that caret', (s, ids) => s.updateContent(ids[1], 'xyz', { offset: 3 }), ['xyz', 3]],
    ['a removed block: the end of the one above', (s, ids) => s.remove(ids[1]), ['ab', 2]],
    ['a new block after: its start', (s, ids) => s.insertAfter(ids[2]), ['', 0]],
    ['a new block before, keeping the caret: where it was', (s, ids) => s.insertBefore(ids[1]), ['cd', 1]],
    [
      'a replacement keeping the place',
      (s) =>
        s.replaceAll(
          ['x', 'yyy'].map((t) => newBlock('p', t)),
          { index: 1, offset: 2 },
        ),
      ['yyy', 2],
    ],
  ];
  it.each(cases)('%s', (_label, run, [text, offset]) => {
    const list = ['ab', 'cd', 'ef'].map((t) => newBlock('p', t));
    const store = storeOf(...list);
    store.readSelection(caret(list[1].id, 1));
    event(store, () =>
      run(
        store,
        list.map((b) => b.id),
      ),
    );
    const sel = store.selection!;
    expect(getBlock(store.blocks, sel.head.blockId)?.content).toBe(text);
    expect(sel).toEqual(caret(sel.head.blockId, offset));
  });

  it('a caret request is written once, and a read-back selection makes no request', () => {
    const list = ['ab', 'cd'].map((t) => newBlock('p', t));
    const store = storeOf(...list);
    let changes = 0;
    store.subscribe(() => changes++);
    store.readSelection(caret(list[0].id, 1));
    expect([changes, store.caretAsk]).toEqual([0, null]);
    store.focusAt(list[1].id, 2);
    const ask = store.caretAsk!;
    expect(ask).toEqual({ blockId: list[1].id, place: { offset: 2 } });
    expect([store.takeCaretAsk(ask), store.takeCaretAsk(ask), changes]).toEqual([true, false, 1]);
    store.focusAt(list[1].id, 2);
    expect(store.caretAsk).not.toBe(ask);
  });
});

describe('history steps carry the selection', () => {
  it('undo brings the caret back where the typing began, in its source; redo where it ended', () => {
    const [a, b] = [newBlock('p', 'one'), newBlock('p', 'two')];
    const store = storeOf(a, b);
    store.readSelection(caret(a.id, 3));
    // The element's typing, then the caret it left, read back in the same event.
    const type = (text: string, time: number) =>
      event(store, () => {
        store.updateContent(a.id, text, undefined, { time });
        store.readSelection(caret(a.id, text.length));
      });
    type('one!', 0);
    type('one!?', 100);
    // The caret moves away before the undo.
    store.readSelection(caret(b.id, 1));
    event(store, () => store.undo());
    expect(texts(store)).toEqual(['one', 'two']);
    expect(store.selection).toEqual(caret(a.id, 3));
    expect(store.caretAsk).toEqual({ blockId: a.id, place: { offset: 3, face: 'source' } });
    expect(store.rewriteCaret(store.blocks[0])).toEqual({ offset: 3, face: 'source' });
    event(store, () => store.redo());
    expect(texts(store)).toEqual(['one!?', 'two']);
    expect(store.selection).toEqual(caret(a.id, 5));
    store.takeCaretAsk(store.caretAsk!);
    // With the page's selection out of the editor, an undo pulls no caret into it.
    store.readSelection(null);
    event(store, () => store.undo());
    expect([texts(store), store.selection, store.caretAsk]).toEqual([['one', 'two'], null, null]);
  });

  it('a selection within a block comes back as a selection; one across blocks or without one asks no caret', () => {
    const [a, b] = [newBlock('p', 'abc'), newBlock('p', 'de')];
    const store = storeOf(a, b);
    store.readSelection(caret(a.id, 1, 3));
    event(store, () => store.toggleChecked(a.id));
    event(store, () => store.undo());
    expect(store.caretAsk?.place).toEqual({ offset: 1, to: 3, face: 'source' });
    store.takeCaretAsk(store.caretAsk!);
    store.readSelection({ anchor: { blockId: a.id, offset: 1 }, head: { blockId: b.id, offset: 1 } });
    event(store, () => store.toggleChecked(b.id));
    event(store, () => store.undo());
    expect(store.caretAsk).toEqual({ blockId: b.id, place: { offset: 1, face: 'source' } });
    store.takeCaretAsk(store.caretAsk!);
    store.readSelection(null);
    event(store, () => store.toggleChecked(a.id));
    event(store, () => store.undo());
    expect([store.caretAsk, store.rewriteCaret(store.blocks[0])]).toEqual([null, null]);
  });

  it('a structural step keeps the caret before and after it: Enter undone puts it back at the split', () => {
    const p = newBlock('p', 'abcd');
    const store = storeOf(p);
    store.readSelection(caret(p.id, 2));
    let created = '';
    event(store, () => {
      created = store.splitBlock(p.id, 2, 'p');
      store.focusAt(created, 0);
    });
    event(store, () => store.undo());
    expect(store.selection).toEqual(caret(p.id, 2));
    event(store, () => store.redo());
    expect(store.selection).toEqual(caret(created, 0));
  });

  it('a transaction and a replacement as a step keep the selection around them', () => {
    const p = newBlock('p', 'abc');
    const store = storeOf(p);
    store.readSelection(caret(p.id, 1));
    event(store, () => {
      store.beginTransaction();
      store.updateContent(p.id, 'xbc', { offset: 1 });
      store.endTransaction();
    });
    store.readSelection(caret(p.id, 2));
    event(store, () => store.replaceAsStep([newBlock('p', 'new')], { index: 0, offset: 3 }));
    event(store, () => store.undo());
    expect([texts(store), store.selection]).toEqual([['xbc'], caret(p.id, 2)]);
    event(store, () => store.undo());
    expect([texts(store), store.selection]).toEqual([['abc'], caret(p.id, 1)]);
    event(store, () => store.redo());
    expect(store.selection).toEqual(caret(p.id, 1));
  });
});
