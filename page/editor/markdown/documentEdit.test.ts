import { describe, expect, it } from 'vitest';
import type { Block } from '../model/block';
import { documentEdit } from './documentEdit';
import { markdownToBlocks } from './markdownReader';
import { documentMarkdown } from './markdownWriter';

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

describe('the edit between two block lists', () => {
  it.each(Object.keys(editsOf))('%s: applied to the old text gives the new text', (name) => {
    const base = markdownToBlocks(SAMPLE);
    for (let at = 0; at < base.length; at++) {
      const after = editsOf[name](base, at);
      const before = documentMarkdown(base);
      expect(apply(before, documentEdit(base, after)), `at ${at}`).toBe(documentMarkdown(after));
    }
  });

  it('holds over long random sessions of edits, from an empty list too', () => {
    let seed = 7;
    const rand = (n: number) => (seed = (seed * 48271) % 2147483647) % n;
    const names = Object.keys(editsOf);
    let list: Block[] = [];
    for (let step = 0; step < 600; step++) {
      const before = documentMarkdown(list);
      const next = list.length === 0 ? markdownToBlocks(SAMPLE) : editsOf[names[rand(names.length)]](list, rand(list.length));
      expect(apply(before, documentEdit(list, next)), `step ${step}`).toBe(documentMarkdown(next));
      list = next;
    }
  });

  it('a key typed in one block sends that key, whatever the document before and after it', () => {
    const base = markdownToBlocks(Array.from({ length: 3000 }, (_, i) => `Paragraph ${i} of a long document.`).join('\n\n'));
    const after = base.map((b, i) => (i === 1500 ? { ...b, content: b.content.replace('of', 'oxf') } : b));
    const edit = documentEdit(base, after);
    expect(edit.text).toBe('x');
    expect(apply(documentMarkdown(base), edit)).toBe(documentMarkdown(after));
    expect(documentEdit(base, base)).toEqual({
      from: documentMarkdown(base).length,
      to: documentMarkdown(base).length,
      text: '',
    });
  });
});
