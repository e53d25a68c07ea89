// A table block: its cells edited one by one as inline markdown.
import { memo, useCallback, useLayoutEffect, useRef, type FocusEvent, type MouseEvent } from 'react';
import type { Alignment, Block } from '../model/block';
import { registerSurface, surfaceOf } from '../surface/editingSurface';
import { isLeaving, placeAskedCaret, showCellAfterBlur, writeCellRendered, writeCellSource } from '../surface/blockWriter';

export interface TableBlockProps {
  rows: string[][];
  align: Alignment[];
  resolveImageSrc: (src: string) => string;
  blockId: string;
  /** The table as an undo or redo brought it back (its focused cell shows it), else null. */
  restored: Block | null;
  onEditTableCell: (blockId: string, row: number, col: number, text: string) => void;
}

export const EMPTY_TABLE_TEXT = 'Пустая таблица';

function TableBlockImpl({ rows, align, resolveImageSrc, blockId, restored, onEditTableCell }: TableBlockProps) {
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
        restored={restored}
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
  restored: Block | null;
  row: number;
  col: number;
  onEditTableCell: TableBlockProps['onEditTableCell'];
}

// A cell is one line of the file: a line break typed or pasted becomes a space.
// The break an emptied cell is left holding only keeps its line open: it is no text.
function cellText(el: HTMLElement): string {
  return el.innerText.replace(/\n$/, '').replace(/\r\n|\r|\n/g, ' ');
}

// A focused cell shows its markdown, where the link is gone before the click
// lands: a Ctrl+press on a link leaves the focus where it is, so the click
// reaches the link and opens it as in a paragraph.
function keepLinkForCtrlClick(e: MouseEvent<HTMLElement>): void {
  const onLink = e.target instanceof Element && e.target.closest('a[href]');
  if ((e.ctrlKey || e.metaKey) && e.button === 0 && onLink) e.preventDefault();
}

function keepOneLine(e: InputEvent): void {
  if (e.inputType === 'insertLineBreak' || e.inputType === 'insertParagraph') {
    e.preventDefault();
    document.execCommand('insertText', false, ' ');
  }
}

const TableCell = memo(function TableCell(props: TableCellProps) {
  const { tag: Tag, text, resolveImageSrc, restored } = props;
  const ref = useRef<HTMLTableCellElement | null>(null);
  const textRef = useRef(text);
  textRef.current = text;
  const propsRef = useRef(props);
  propsRef.current = props;
  const wrote = useRef(false);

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
    // A new cell has no selection to keep in its first write.
    const fresh = !wrote.current;
    wrote.current = true;
    if (document.activeElement === el) {
      // An undo while the cell is edited: show the restored markdown, so the blur keeps it.
      if (restored) {
        writeCellSource(el, text);
        placeAskedCaret(el, text, null);
      }
      return;
    }
    writeCellRendered(el, text, resolveImageSrc, fresh);
  }, [text, resolveImageSrc, restored]);

  const edit = () => {
    const el = ref.current;
    if (!el || isLeaving(el)) return;
    const p = propsRef.current;
    p.onEditTableCell(p.blockId, p.row, p.col, cellText(el));
  };

  const onFocus = () => {
    const el = ref.current;
    if (!el || isLeaving(el)) return;
    if (el.innerText !== textRef.current || surfaceOf(el)?.state === 'rendered') writeCellSource(el, textRef.current);
  };

  const onBlur = (e: FocusEvent<HTMLElement>) => {
    const el = ref.current;
    if (!el) return;
    const text = cellText(el);
    edit();
    showCellAfterBlur(el, text, propsRef.current.resolveImageSrc, e.relatedTarget);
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
      onMouseDown={keepLinkForCtrlClick}
    />
  );
});
