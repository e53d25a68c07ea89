// A table block: its cells edited one by one as inline markdown.
import { memo, useCallback, useLayoutEffect, useRef, type FocusEvent } from 'react';
import type { Alignment } from '../block';
import { useEditorContext } from '../EditorContext';
import { renderInline } from '../renderInline';
import { isLeaving, registerSurface, showAfterBlur, surfaceOf, writeFace } from '../editingSurface';
import { placeCaretAtEnd } from '../caret';

export interface TableBlockProps {
  rows: string[][];
  align: Alignment[];
  resolveImageSrc: (src: string) => string;
  blockId: string;
  onEditTableCell: (blockId: string, row: number, col: number, text: string) => void;
}

export const EMPTY_TABLE_TEXT = 'Пустая таблица';

function TableBlockImpl({ rows, align, resolveImageSrc, blockId, onEditTableCell }: TableBlockProps) {
  if (rows.length === 0) {
    return (
      <div className="block block--table block--table--empty" contentEditable={false}>
        {EMPTY_TABLE_TEXT}
      </div>
    );
  }
  const cells = (row: string[], r: number, tag: 'th' | 'td') =>
    row.map((text, c) => (
      <TableCell
        key={c}
        tag={tag}
        text={text}
        align={align[c] ?? 'left'}
        resolveImageSrc={resolveImageSrc}
        blockId={blockId}
        row={r}
        col={c}
        onEditTableCell={onEditTableCell}
      />
    ));
  return (
    <div className="block block--table" contentEditable={false}>
      <table className="block__table">
        <thead>
          <tr>{cells(rows[0], 0, 'th')}</tr>
        </thead>
        {rows.length > 1 && (
          <tbody>
            {rows.slice(1).map((row, i) => (
              <tr key={i}>{cells(row, i + 1, 'td')}</tr>
            ))}
          </tbody>
        )}
      </table>
    </div>
  );
}

export const TableBlock = memo(TableBlockImpl);

interface TableCellProps {
  tag: 'th' | 'td';
  text: string;
  align: Alignment;
  resolveImageSrc: (src: string) => string;
  blockId: string;
  row: number;
  col: number;
  onEditTableCell: TableBlockProps['onEditTableCell'];
}

// A cell is one line of the file: a line break typed or pasted becomes a space.
function cellText(el: HTMLElement): string {
  return el.innerText.replace(/\r\n|\r|\n/g, ' ');
}

function keepOneLine(e: InputEvent): void {
  if (e.inputType === 'insertLineBreak' || e.inputType === 'insertParagraph') {
    e.preventDefault();
    document.execCommand('insertText', false, ' ');
  }
}

const TableCell = memo(function TableCell(props: TableCellProps) {
  const { tag: Tag, text, resolveImageSrc } = props;
  const { syncToken, currentBlock } = useEditorContext();
  const ref = useRef<HTMLTableCellElement | null>(null);
  const textRef = useRef(text);
  textRef.current = text;
  const propsRef = useRef(props);
  propsRef.current = props;
  const lastToken = useRef(syncToken);

  const attach = useCallback((el: HTMLTableCellElement | null) => {
    ref.current = el;
    if (el) {
      el.addEventListener('beforeinput', keepOneLine);
      registerSurface(el, {
        state: 'rendered',
        source: () => textRef.current,
        hiddenPrefix: () => 0,
        literal: false,
        locked: () => false,
      });
    }
  }, []);

  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    const tokenChanged = syncToken !== lastToken.current;
    lastToken.current = syncToken;
    if (document.activeElement === el) {
      // An undo while the cell is edited: show the restored markdown, so the blur keeps it.
      if (tokenChanged) {
        // This render may come before the table hands the cell its restored text.
        const restored = currentBlock(props.blockId)?.rows?.[props.row]?.[props.col] ?? text;
        writeFace(el, 'raw', restored);
        placeCaretAtEnd(el);
      }
      return;
    }
    const html = renderInline(text, resolveImageSrc);
    if (surfaceOf(el)?.state !== 'rendered' || el.innerHTML !== html) writeFace(el, 'rendered', html);
  }, [text, resolveImageSrc, syncToken]);

  const edit = () => {
    const el = ref.current;
    if (!el || isLeaving(el)) return;
    const p = propsRef.current;
    p.onEditTableCell(p.blockId, p.row, p.col, cellText(el));
  };

  const onFocus = () => {
    const el = ref.current;
    if (!el || isLeaving(el)) return;
    if (el.innerText !== textRef.current || surfaceOf(el)?.state === 'rendered') writeFace(el, 'raw', textRef.current);
  };

  const onBlur = (e: FocusEvent<HTMLElement>) => {
    const el = ref.current;
    if (!el) return;
    const text = cellText(el);
    edit();
    showAfterBlur(el, renderInline(text, propsRef.current.resolveImageSrc), e.relatedTarget);
  };

  return (
    <Tag
      ref={attach}
      style={{ textAlign: props.align }}
      contentEditable
      suppressContentEditableWarning
      onInput={edit}
      onFocus={onFocus}
      onBlur={onBlur}
    />
  );
});
