// One block's element: the editable element of a text block, a list item with
// its marker, a to-do with its check box, a toggle, a divider or a table.
import { memo, type FormEvent, type KeyboardEvent, type ReactNode } from 'react';
import type { Block, BlockType } from '../model/block';
import type { CaretAsk } from '../model/documentStore';
import { useT } from '../../i18n';
import { isDefDesc, isFootnoteDef, isImageOnly } from '../inline/inlineText';
import { useEditorContext } from '../surface/EditorContext';
import { restoreBlockFace } from '../surface/blockWriter';
import { placeholderKey } from './placeholder';
import { TableBlock } from './TableBlock';
import { ToggleView } from './ToggleView';
import { useEditableSurface, visibleText } from '../surface/useEditableSurface';
import { isComposing } from '../input/composition';

export interface BlockViewProps {
  block: Block;
  /** The store's request to put the caret here. */
  caretAsk: CaretAsk | null;
  onUpdate: (text: string) => void;
  onTypeChange: (type: BlockType) => void;
  onEnter: () => void;
  onBackspaceEmpty: () => void;
  onArrow: (dir: -1 | 1) => void;
  onToggleChecked: () => void;
  onToggleCollapsed: () => void;
  olNumber?: number;
  renderChildren?: () => ReactNode;
}

// A paragraph whose whole text is one of these becomes that type.
const EXACT_TEXTS: Record<string, BlockType> = {
  '# ': 'h1',
  '## ': 'h2',
  '### ': 'h3',
  '#### ': 'h4',
  '##### ': 'h5',
  '###### ': 'h6',
  '* ': 'ul',
  '+ ': 'ul',
  '1. ': 'ol',
  '[] ': 'todo',
  '[ ] ': 'todo',
  '> ': 'toggle',
  '" ': 'quote',
  '« ': 'quote',
  '```': 'code',
  '---': 'divider',
};

export function exactTextType(text: string): BlockType | undefined {
  return Object.hasOwn(EXACT_TEXTS, text) ? EXACT_TEXTS[text] : undefined;
}

const TEXT_TAGS: Partial<Record<BlockType, 'h1' | 'h2' | 'h3' | 'h4' | 'h5' | 'h6' | 'pre' | 'div' | 'p'>> = {
  h1: 'h1',
  h2: 'h2',
  h3: 'h3',
  h4: 'h4',
  h5: 'h5',
  h6: 'h6',
  code: 'pre',
  quote: 'div',
  callout: 'div',
  p: 'p',
};

// Blocks of one shape share their elements; React never owns the children of
// an editable element, so a block that changes shape gets new elements instead
// of React's children appended to the old element's text.
function shapeOf(type: BlockType): string {
  if (type === 'ul' || type === 'ol') return 'list';
  if (type === 'todo' || type === 'toggle') return type;
  return TEXT_TAGS[type] ?? 'p';
}

function BlockViewImpl(props: BlockViewProps) {
  const { block } = props;
  if (block.type === 'divider') return <hr className="block block--divider" />;
  if (block.type === 'table') return <TableView block={block} />;
  return <EditableBlock key={shapeOf(block.type)} {...props} />;
}

function TableView({ block }: { block: Block }) {
  const { resolveImageSrc, onEditTableCell, rewriteCaret } = useEditorContext();
  return (
    <TableBlock
      rows={block.rows ?? EMPTY_ROWS}
      align={block.align ?? EMPTY_ALIGN}
      resolveImageSrc={resolveImageSrc}
      blockId={block.id}
      restored={rewriteCaret(block) === undefined ? null : block}
      onEditTableCell={onEditTableCell}
    />
  );
}
const EMPTY_ROWS: string[][] = [];
const EMPTY_ALIGN: [] = [];

function EditableBlock(props: BlockViewProps) {
  const { block, caretAsk } = props;
  const t = useT();
  const { resolveImageSrc } = useEditorContext();
  const surface = useEditableSurface(block, caretAsk);
  const key = placeholderKey(block.type);
  const placeholder = key ? t(key) : '';
  const empty = block.content === '' ? ' is-empty' : '';

  const onInput = (e: FormEvent<HTMLElement>) => {
    const el = surface.element();
    if (!el || isComposing(e.nativeEvent)) return;
    if (isImageOnly(block.content)) {
      restoreBlockFace(el, block, resolveImageSrc);
      return;
    }
    const text = visibleText(el);
    const type = block.type === 'p' ? exactTextType(text) : undefined;
    if (type) props.onTypeChange(type);
    else props.onUpdate(text);
  };

  const onKeyDown = (e: KeyboardEvent<HTMLElement>) => {
    // Keys that confirm or move inside an input method's composition are its own.
    if (isComposing(e.nativeEvent)) return;
    if (e.key === 'Enter' && !e.shiftKey) {
      e.preventDefault();
      props.onEnter();
    } else if (e.key === 'Backspace' && visibleText(e.currentTarget) === '') {
      e.preventDefault();
      props.onBackspaceEmpty();
    } else if ((e.key === 'ArrowUp' || e.key === 'ArrowDown') && !e.shiftKey) {
      e.preventDefault();
      const dir = e.key === 'ArrowUp' ? -1 : 1;
      props.onArrow(dir);
    }
  };

  const editable = {
    ref: surface.ref,
    contentEditable: true,
    suppressContentEditableWarning: true,
    spellCheck: true,
    'data-placeholder': placeholder,
    onBlur: surface.onBlur,
  } as const;
  const allHandlers = { ...editable, onInput, onKeyDown, onFocus: surface.onFocus };

  switch (block.type) {
    case 'toggle':
      return (
        <ToggleView
          block={block}
          open={!block.collapsed}
          placeholder={placeholder}
          titleRef={surface.ref}
          onToggleCollapsed={props.onToggleCollapsed}
          onTitleInput={onInput}
          onTitleKeyDown={onKeyDown}
          onTitleFocus={surface.onFocus}
          onTitleBlur={surface.onBlur}
          renderChildren={props.renderChildren}
        />
      );
    case 'todo':
      return (
        <div className={`block block--todo${block.checked ? ' block--todo--checked' : ''}`}>
          <input
            type="checkbox"
            className="block__check"
            checked={!!block.checked}
            contentEditable={false}
            onChange={props.onToggleChecked}
          />
          <span className={`block__text${empty}`} {...editable} />
        </div>
      );
    case 'ul':
    case 'ol':
      return (
        <div className={`block block--${block.type}`}>
          <span className="block__bullet" aria-hidden="true" contentEditable={false}>
            {block.type === 'ul' ? '•' : `${props.olNumber ?? 1}.`}
          </span>
          <span className={`block__text${empty}`} {...editable} />
        </div>
      );
    default: {
      const Tag = TEXT_TAGS[block.type] ?? 'p';
      let cls = `block block--${block.type}`;
      if (block.type === 'p' && isFootnoteDef(block.content)) cls += ' block--footnote-def';
      if (block.type === 'p' && isDefDesc(block.content)) cls += ' block--def-desc';
      return <Tag className={cls + empty} {...allHandlers} />;
    }
  }
}

export const BlockView = memo(BlockViewImpl);
