// A block's row: the gutter with the + button and the drag grip, then the block's view.
import { memo, useRef, useState, type CSSProperties, type MouseEvent } from 'react';
import { createPortal } from 'react-dom';
import type { BlockType } from '../model/block';
import { useT } from '../../i18n';
import { BlockView, type BlockViewProps } from './BlockView';
import { BlockMenu } from './BlockMenu';
import type { Placement } from '../../shared/placeInWindow';

export type DropPos = 'before' | 'after' | null;

export interface BlockRowProps extends BlockViewProps {
  onAddAfter: (type: BlockType) => void;
  onGripDown: (blockId: string, e: MouseEvent) => void;
  isDragging: boolean;
  dropPos: DropPos;
}

function BlockRowImpl(props: BlockRowProps) {
  const { block, isDragging, dropPos, onAddAfter, onGripDown, ...view } = props;
  const t = useT();
  // The add menu sits 28 px below the top of the action area (above its button
  // when there is no room below); it is fixed there, in the body, so no
  // scrolling block or later row can cut it or paint over it.
  const [adding, setAdding] = useState<Placement | null>(null);
  const actions = useRef<HTMLDivElement>(null);
  let cls = `block-row block-row--${block.type}`;
  if (adding) cls += ' block-row--menu-open';
  if (isDragging) cls += ' block-row--dragging';
  if (dropPos === 'before') cls += ' block-row--drop-above';
  if (dropPos === 'after') cls += ' block-row--drop-below';
  const indent = block.indent ?? 0;
  const style = indent > 0 ? ({ '--block-indent': indent } as CSSProperties) : undefined;

  const choose = (type: BlockType) => {
    // A table keeps its rows outside `content`: converting it would drop them.
    if (block.content === '' && block.type !== 'table') view.onTypeChange(type);
    else onAddAfter(type);
  };

  return (
    <div className={cls} data-block-id={block.id} style={style}>
      <div className="block-row__actions" contentEditable={false} ref={actions}>
        <button
          type="button"
          className="block-row__btn block-row__btn--add"
          title={t('blockRow.addBelow')}
          aria-label={t('blockRow.addBlock')}
          onMouseDown={(e) => {
            // The open menu would take this press for one outside it and close; the click decides.
            if (adding) e.stopPropagation();
          }}
          onClick={(e) => {
            const box = actions.current?.getBoundingClientRect();
            const button = e.currentTarget.getBoundingClientRect();
            setAdding((open) => (open || !box ? null : { top: box.top + 28, left: box.left, bottomAbove: button.top - 4 }));
          }}
        >
          <span className="block-row__icon" aria-hidden="true" />
        </button>
        <button
          type="button"
          className="block-row__btn block-row__btn--grip"
          title={t('blockRow.dragBlock')}
          aria-label={t('blockRow.dragBlock')}
          onMouseDown={(e) => {
            e.preventDefault();
            onGripDown(block.id, e);
          }}
        >
          <span className="block-row__icon" aria-hidden="true" />
        </button>
        {adding &&
          createPortal(<BlockMenu positionAbsolute={adding} onSelect={choose} onClose={() => setAdding(null)} />, document.body)}
      </div>
      <div className="block-row__content">
        <BlockView block={block} {...view} />
      </div>
    </div>
  );
}

export const BlockRow = memo(BlockRowImpl);
