import { describe, expect, it } from 'vitest';
import type { Block } from '../model/block';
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
const spare = markdownToBlocks('Spare one.\n\n## Spare heading\n\n- spare item');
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
  'everything anew': (l) => l.map((b) => ({ ...b })),
  'to nothing': () => [],
};

// The sample as a file would have it: tight lists, a final line break, CR LF in places.
const FILE = SAMPLE.replace('- one\n- two', '* one\r\n* two').replace('\n\nLast', '\nLast') + '\n';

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

  it('holds over long random sessions of edits, from an empty list too', () => {
    let seed = 7;
    const rand = (n: number) => (seed = (seed * 48271) % 2147483647) % n;
    const names = Object.keys(editsOf);
    const reading = readDocument(FILE);
    for (const source of [null, reading.source] as (DocumentSource | null)[]) {
      let list: Block[] = [];
      for (let step = 0; step < 600; step++) {
        const before = documentText({ blocks: list, source });
        const next = list.length === 0 ? reading.blocks : editsOf[names[rand(names.length)]](list, rand(list.length));
        const edit = documentEdit({ blocks: list, source }, { blocks: next, source });
        expect(apply(before, edit), `step ${step}`).toBe(documentText({ blocks: next, source }));
        // The plan made from the last one is the one made from nothing.
        expect(documentText({ blocks: next, source }), `step ${step}`).toBe(documentTextAnew({ blocks: next, source }));
        list = next;
      }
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
