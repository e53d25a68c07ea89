import { describe, expect, it } from 'vitest';
import { LIST_TYPES, newBlock, type Block } from '../model/block';
import { documentEdit } from './documentEdit';
import { readDocument, type DocumentSource } from './documentSource';
import { documentText, documentTextAnew } from './documentWriter';
import { markdownToBlocks } from './markdownReader';

const SAMPLE = [
  '# Title',
  'A paragraph with **bold** and a [link](https://x.org).',
  '- one\n- two\n  - nested',
  '<details open>\n<summary>More</summary>\n\nInside the toggle.\n\n> a quote\n\n</details>',
  '```js\nconst a = 1;\n```',
  '| a | b |\n| --- | --- |\n| 1 | 2 |',
  '1. first\n2. second',
  '---',
  'Ünïcödé 😀 text',
  'Last words.',
].join('\n\n');

function apply(text: string, edit: { from: number; to: number; text: string }): string {
  return text.slice(0, edit.from) + edit.text + text.slice(edit.to);
}

// Lists as the store makes them: a changed block is a new object, the rest are shared.
const spare = markdownToBlocks('Spare one.\n\n## Spare heading\n\n- spare item\n\n1. spare step\n\n- [ ] spare task');
const editsOf: Record<string, (list: Block[], at: number) => Block[]> = {
  type: (l, at) => l.map((b, i) => (i === at ? { ...b, content: b.content + 'x' } : b)),
  'type first': (l) => l.map((b, i) => (i === 0 ? { ...b, content: 'x' + b.content } : b)),
  insert: (l, at) => [...l.slice(0, at), spare[at % spare.length], ...l.slice(at)],
  append: (l) => [...l, spare[0]],
  prepend: (l) => [spare[1], ...l],
  remove: (l, at) => l.filter((_, i) => i !== at),
  'remove first': (l) => l.slice(1),
  'remove last': (l) => l.slice(0, -1),
  move: (l, at) => {
    const next = l.filter((_, i) => i !== at);
    next.splice(Math.min(next.length, at + 2), 0, l[at]);
    return next;
  },
  'same text, new object': (l, at) => l.map((b, i) => (i === at ? { ...b } : b)),
  // A list item becomes a paragraph and back: the list runs around it change.
  retype: (l, at) =>
    l.map((b, i) => (i === at ? { ...b, type: b.type === 'p' ? 'ul' : LIST_TYPES.has(b.type) ? 'p' : b.type } : b)),
  // New items, whose separators come from the nearest item read from the file.
  'insert items': (l, at) => [
    ...l.slice(0, at),
    ...Array.from({ length: 3 + (at % 7) }, (_, k) => newBlock(l[at]?.type === 'ol' ? 'ol' : 'ul', `new ${k}`)),
    ...l.slice(at),
  ],
  'everything anew': (l) => l.map((b) => ({ ...b })),
  'to nothing': () => [],
};

// The sample as a file would have it: tight lists, a final line break, CR LF in places.
const FILE = SAMPLE.replace('- one\n- two', '* one\r\n* two').replace('\n\nLast', '\nLast') + '\n';

// Long tight and loose list runs, whose separators look several places away,
// beside blocks whose joints do not always read back.
const items = (marker: (i: number) => string, n: number, sep: string) =>
  Array.from({ length: n }, (_, i) => `${marker(i)} item ${i}`).join(sep);
const LISTS =
  [
    'Intro paragraph\nwrapped over two lines.',
    items(() => '*', 12, '\n'),
    'Between the lists.',
    items((i) => `${i + 3}.`, 10, '\n'),
    items(() => '- [x]', 9, '\n'),
    items(() => '+', 10, '\n\n'),
    'A paragraph right before a list:\n+ tight one\n+ tight two',
    '```\ncode\n```',
    '| a |\n| - |\n| 1 |',
    'Setext heading\n===',
    '<div>\nhtml\n</div>',
    '> quoted\n> lines',
  ].join('\n\n') + '\n';

describe('the edit between two block lists', () => {
  it.each(Object.keys(editsOf))('%s: applied to the old text gives the new text', (name) => {
    for (const [text, read] of [
      [SAMPLE, false],
      [FILE, true],
    ] as const) {
      const reading = readDocument(text);
      const base = reading.blocks;
      const source = read ? reading.source : null;
      const doc = (blocks: Block[]) => ({ blocks, source });
      for (let at = 0; at < base.length; at++) {
        const after = editsOf[name](base, at);
        const before = documentText(doc(base));
        expect(apply(before, documentEdit(doc(base), doc(after))), `at ${at}`).toBe(documentText(doc(after)));
      }
    }
  });

  // The long file's plans hold many runs of pieces, and edits cross their edges.
  it.each([
    ['a short file', FILE, 600],
    ['a long file', Array.from({ length: 80 }, () => FILE).join('\n'), 300],
    ['a file of long lists', LISTS, 600],
  ] as const)('holds over long random sessions of edits in %s, from an empty list too', (_, file, steps) => {
    let seed = 7;
    const rand = (n: number) => (seed = (seed * 48271) % 2147483647) % n;
    const names = Object.keys(editsOf);
    const reading = readDocument(file);
    for (const source of [null, reading.source] as (DocumentSource | null)[]) {
      let list: Block[] = [];
      const history: Block[][] = [];
      for (let step = 0; step < steps; step++) {
        const before = documentText({ blocks: list, source });
        const next = list.length === 0 ? reading.blocks : editsOf[names[rand(names.length)]](list, rand(list.length));
        const edit = documentEdit({ blocks: list, source }, { blocks: next, source });
        expect(apply(before, edit), `step ${step}`).toBe(documentText({ blocks: next, source }));
        // The plan made from the last one is the one made from nothing.
        expect(documentText({ blocks: next, source }), `step ${step}`).toBe(documentTextAnew({ blocks: next, source }));
        // A save may come several edits after the last one.
        const back = history[history.length - 1 - rand(Math.min(history.length, 12))];
        if (back) {
          const was = documentTextAnew({ blocks: back, source });
          const far = documentEdit({ blocks: back, source }, { blocks: next, source });
          expect(apply(was, far), `step ${step}, from further back`).toBe(documentTextAnew({ blocks: next, source }));
        }
        history.push(next);
        list = next;
      }
    }
  });

  // New items take their tightness from the nearest item read from the file,
  // up to eight places away: an edit there changes separators that far off.
  it.each(['remove', 'retype', 'insert', 'move'])('%s of a file item reaches the new items after it', (name) => {
    // Long enough that a plan after an edit is made from the last one.
    const pad = Array.from({ length: 40 }, (_, k) => `Paragraph ${k}.`).join('\n\n');
    const reading = readDocument(`${pad}\n\n* a\n* b\n* c\n\n${pad}\n`);
    const fresh = Array.from({ length: 9 }, (_, k) => newBlock('ul', `new ${k}`));
    const base = [...reading.blocks.slice(0, 43), ...fresh, ...reading.blocks.slice(43)];
    const doc = (blocks: Block[]) => ({ blocks, source: reading.source });
    for (let at = 40; at < 43; at++) {
      const before = documentText(doc(base));
      const after = editsOf[name](base, at);
      expect(apply(before, documentEdit(doc(base), doc(after))), `at ${at}`).toBe(documentTextAnew(doc(after)));
      expect(documentText(doc(after)), `at ${at}`).toBe(documentTextAnew(doc(after)));
    }
  });

  it('a key typed in one block sends that key, whatever the document before and after it', () => {
    const { blocks: base, source } = readDocument(
      Array.from({ length: 3000 }, (_, i) => `Paragraph ${i} of a long document.`).join('\n\n') + '\n',
    );
    const after = base.map((b, i) => (i === 1500 ? { ...b, content: b.content.replace('of', 'oxf') } : b));
    const edit = documentEdit({ blocks: base, source }, { blocks: after, source });
    expect(edit.text).toBe('x');
    const text = documentText({ blocks: base, source });
    expect(apply(text, edit)).toBe(documentText({ blocks: after, source }));
    expect(documentEdit({ blocks: base, source }, { blocks: base, source })).toEqual({
      from: text.length,
      to: text.length,
      text: '',
    });
  });
});
