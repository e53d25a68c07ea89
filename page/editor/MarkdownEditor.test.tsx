import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { I18nProvider } from '../i18n';
import { newBlock, type Block } from './model/block';
import { MarkdownEditor } from './MarkdownEditor';
import { useDocumentStore, type DocumentStoreApi } from './model/useDocumentStore';
import { readDocument } from './markdown/documentSource';
import { documentText } from './markdown/documentWriter';

afterEach(cleanup);

let store!: DocumentStoreApi;
function Harness({ initial }: { initial: Block[] }) {
  store = useDocumentStore();
  return (
    <I18nProvider>
      <button onClick={() => store.replaceAll(initial)}>load</button>
      <MarkdownEditor
        blocks={store.blocks}
        source={store.source}
        onChange={(list, source) => store.replaceAll(list, null, source)}
      />
    </I18nProvider>
  );
}

function mountWith(blocks: Block[]) {
  const view = render(<Harness initial={blocks} />);
  act(() => store.replaceAll(blocks));
  const area = () => view.container.querySelector('textarea')!;
  const type = (text: string) => fireEvent.change(area(), { target: { value: text } });
  return { area, type };
}

const doc = () => [newBlock('h1', 'Plan'), newBlock('ul', 'one'), newBlock('p', 'text')];

describe('markdown text mode', () => {
  it('shows the writer text of the list, without a final line feed', () => {
    const { area } = mountWith(doc());
    expect(area().value).toBe('# Plan\n\n* one\n\ntext');
    expect(area().placeholder).toBe('# Heading\n\nParagraph text...');
    expect(area().getAttribute('spellcheck')).toBe('false');
  });

  it.each<[string, string, string[]]>([
    ['a trailing space', '# Plan \n\n* one\n\ntext', ['h1:Plan', 'ul:one', 'p:text']],
    ['a second blank line', '# Plan\n\n\n* one\n\ntext', ['h1:Plan', 'ul:one', 'p:text']],
    ['another bullet marker', '# Plan\n\n+ one\n\ntext', ['h1:Plan', 'ul:one', 'p:text']],
  ])('keeps the text as typed after %s, and hands over a new list', (_name, typed, shape) => {
    const { area, type } = mountWith(doc());
    const before = store.blocks.map((b) => b.id);
    type(typed);
    expect(area().value).toBe(typed);
    expect(store.blocks.map((b) => `${b.type}:${b.content}`)).toEqual(shape);
    expect(store.blocks.some((b) => before.includes(b.id))).toBe(false);
  });

  it('keeps the typed forms when the blocks are edited, and shows the writer form of new blocks', () => {
    const { area, type } = mountWith(doc());
    type('+ item\r\n\n  *  two\n');
    expect(store.blocks.map((b) => b.type)).toEqual(['ul', 'ul']);
    act(() => store.updateContent(store.blocks[0].id, 'item one'));
    expect(area().value).toBe('+ item one\n\n  *  two\n');
    act(() => void store.insertAfter(store.blocks[1].id, 'h2'));
    expect(area().value).toBe('+ item one\n\n  *  two\n\n## \n');
  });

  it('shows the text of a list read from outside, line ends and mark as line feeds', () => {
    const { area } = mountWith(doc());
    const { blocks, source } = readDocument('\uFEFF+ item\r\n\r\ntext\r\n');
    act(() => store.replaceAll(blocks, null, source));
    expect(area().value).toBe('+ item\n\ntext\n');
  });

  it('writes the typed text with the file’s line ends', () => {
    const { area, type } = mountWith(doc());
    const { blocks, source } = readDocument('a\r\n\r\nb\r\n');
    act(() => store.replaceAll(blocks, null, source));
    type(area().value.replace('b', 'bee'));
    expect(documentText({ blocks: store.blocks, source: store.source })).toBe('a\r\n\r\nbee\r\n');
  });

  it('hands one empty paragraph over when the text is cleared', () => {
    const { type } = mountWith(doc());
    type('');
    expect(store.blocks).toHaveLength(1);
    expect(store.blocks[0]).toMatchObject({ type: 'p', content: '' });
  });

  it('shows the restored list after an undo before any typing', () => {
    const { area } = mountWith(doc());
    act(() => store.updateContent(store.blocks[2].id, 'changed'));
    expect(area().value).toBe('# Plan\n\n* one\n\nchanged');
    act(() => void store.undo());
    expect(area().value).toBe('# Plan\n\n* one\n\ntext');
  });
});
