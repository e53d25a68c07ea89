// read(write(B)) gives B back (ids aside, within the listed normalisations),
// and write(read(x)) is a fixed point, for block lists and texts full of marker-like pieces.
import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { newBlock, type Alignment, type Block, type BlockType } from '../model/block';
import { markdownToBlocks } from './markdownReader';
import { blocksToMarkdown } from './markdownWriter';
import { shape, type Shape } from '../testing/blockShape';

// ROUNDTRIP_RUNS raises the number of cases for a longer hunt.
const env = (globalThis as { process?: { env: Record<string, string | undefined> } }).process?.env ?? {};
const RUNS = Number(env.ROUNDTRIP_RUNS ?? 400);

const TOKENS = [
  '#',
  '##',
  '######',
  '1.',
  '2.',
  '10.',
  '*',
  '+',
  '-',
  '[ ]',
  '[x]',
  '[X]',
  '[]',
  '>',
  '«',
  '"',
  '```',
  '```js',
  '````',
  '`',
  '---',
  '***',
  '___',
  '|',
  '| a |',
  '||',
  '\\|',
  ':---',
  '|---|',
  '<details>',
  '<details open>',
  '</details>',
  '<summary>s</summary>',
  '<summary>',
  '<blockquote>',
  '</blockquote>',
  '<aside>',
  '</aside>',
  '\\',
  '\\\\',
  '\\#',
  '2\\.',
  '\\```',
  'x',
  'word',
  'Ünï',
  'a|b',
  '**b**',
  '`c`',
  '[l](u)',
  '![i](p.png)',
  '[^1]',
  '&amp;',
  '<b>',
];

const token = fc.constantFrom(...TOKENS);
const words = (min: number) => fc.array(token, { minLength: min, maxLength: 5 }).map((t) => t.join(' '));
const oneLine = words(0);
const indent = fc.option(fc.integer({ min: 0, max: 3 }), { nil: undefined });
const lines = (min: number) => fc.array(fc.oneof(words(0), fc.constant('')), { minLength: min, maxLength: 5 });

const textType = fc.constantFrom<BlockType>('p', 'h1', 'h2', 'h6', 'ul', 'ol', 'todo', 'callout');

const textBlock = fc
  .record({ type: textType, content: oneLine, indent, checked: fc.option(fc.boolean(), { nil: undefined }) })
  .map(({ type, content, indent, checked }) =>
    newBlock(type, content, {
      ...(indent !== undefined ? { indent } : {}),
      ...(type === 'todo' && checked !== undefined ? { checked } : {}),
    }),
  );

const quoteBlock = fc
  .record({ first: words(1), middle: lines(0), last: words(1), multi: fc.boolean(), indent })
  .map(({ first, middle, last, multi, indent }) =>
    newBlock('quote', multi ? [first, ...middle, last].join('\n') : first, indent !== undefined ? { indent } : {}),
  );

const codeBlock = fc
  .record({ body: lines(0), lang: fc.option(fc.constantFrom('js', 'python', 'a b'), { nil: undefined }) })
  .map(({ body, lang }) => newBlock('code', body.join('\n'), lang ? { lang } : {}));

const tableBlock = fc
  .record({
    rows: fc.array(fc.array(words(0), { maxLength: 4 }), { minLength: 1, maxLength: 4 }),
    align: fc.array(fc.constantFrom<Alignment>('left', 'center', 'right'), { maxLength: 4 }),
  })
  .map(({ rows, align }) => newBlock('table', '', { rows, align }));

const leaf = fc.oneof(
  { weight: 6, arbitrary: textBlock },
  { weight: 2, arbitrary: quoteBlock },
  { weight: 2, arbitrary: codeBlock },
  { weight: 1, arbitrary: tableBlock },
  { weight: 1, arbitrary: fc.constant(null).map(() => newBlock('divider', '')) },
);

const { list } = fc.letrec<{ list: Block[]; block: Block }>((tie) => ({
  block: fc.oneof(
    { depthSize: 'small', withCrossShrink: true },
    leaf,
    fc
      .record({ title: oneLine, collapsed: fc.boolean(), children: tie('list') })
      .map(({ title, collapsed, children }) => newBlock('toggle', title, { collapsed, children })),
  ),
  list: fc.array(tie('block'), { maxLength: 6 }),
}));

// What the reader is expected to give back for a written list.
function expected(blocks: Block[]): Shape[] {
  const out: Shape[] = [];
  for (const b of blocks) {
    const ind = b.indent && b.indent >= 1 ? { indent: b.indent } : {};
    const content = b.content.trim();
    switch (b.type) {
      case 'p':
        if (content !== '') out.push({ type: 'p', content, ...ind });
        break;
      case 'h1':
      case 'h2':
      case 'h3':
      case 'h4':
      case 'h5':
      case 'h6':
        out.push(
          content === '' ? { type: 'p', content: '#'.repeat(Number(b.type[1])), ...ind } : { type: b.type, content, ...ind },
        );
        break;
      case 'ul':
        out.push(content === '' ? { type: 'p', content: '*', ...ind } : { type: 'ul', content, ...ind });
        break;
      case 'ol':
        out.push(content === '' ? { type: 'p', content: '1.', ...ind } : { type: 'ol', content, ...ind });
        break;
      case 'todo':
        out.push(
          content === ''
            ? { type: 'p', content: b.checked ? '- [x]' : '- [ ]', ...ind }
            : { type: 'todo', content, checked: b.checked === true, ...ind },
        );
        break;
      case 'quote':
        out.push({ type: 'quote', content: b.content.includes('\n') ? content : b.content, ...ind });
        break;
      case 'callout':
        out.push({ type: 'callout', content: b.content, ...ind });
        break;
      case 'code':
        out.push({ type: 'code', content: b.content, ...(b.lang ? { lang: b.lang } : {}) });
        break;
      case 'divider':
        out.push({ type: 'divider', content: '' });
        break;
      case 'table': {
        const rows = b.rows ?? [];
        if (rows.length === 0) break;
        const columns = Math.max(1, ...rows.map((r) => r.length));
        const fill = (r: string[]) => Array.from({ length: columns }, (_, i) => (r[i] ?? '').trim());
        const align = Array.from({ length: columns }, (_, i) => b.align?.[i] ?? 'left');
        out.push({ type: 'table', content: '', rows: rows.map(fill), align });
        break;
      }
      case 'toggle':
        out.push({ type: 'toggle', content: b.content, collapsed: b.collapsed === true, children: expected(b.children ?? []) });
        break;
    }
  }
  return out;
}

const expectedDocument = (blocks: Block[]) => {
  const out = expected(blocks);
  return out.length > 0 ? out : [{ type: 'p', content: '' }];
};

describe('markdown round trip', () => {
  it(
    'reads back what it wrote',
    () => {
      fc.assert(
        fc.property(list, (blocks) => {
          expect(shape(markdownToBlocks(blocksToMarkdown(blocks)))).toEqual(expectedDocument(blocks));
        }),
        { numRuns: RUNS },
      );
    },
    RUNS * 20,
  );

  it(
    'write after read is stable',
    () => {
      const text = fc
        .array(
          fc
            .oneof(words(0), fc.constant(''), fc.constantFrom('    ', '\t'))
            .chain((line) => fc.constantFrom(line, `    ${line}`, `\t${line}`, `${line}  `)),
          { maxLength: 14 },
        )
        .map((l) => l.join('\n'));
      fc.assert(
        fc.property(text, (x) => {
          const once = blocksToMarkdown(markdownToBlocks(x));
          expect(blocksToMarkdown(markdownToBlocks(once))).toBe(once);
        }),
        { numRuns: RUNS },
      );
    },
    RUNS * 20,
  );
});
