// A block's row: the gutter with the + button and the drag grip, then the block's view.
import { memo, useState, type CSSProperties, type MouseEvent } from 'react';
import { GripVertical, Plus } from 'lucide-react';
import type { BlockType } from '../block';
import { useT } from '../../i18n';
import { BlockView, type BlockViewProps } from '../views/BlockView';
import { BlockMenu } from './BlockMenu';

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
  const [adding, setAdding] = useState(false);
  let cls = `block-row block-row--${block.type}`;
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
      <div className="block-row__actions" contentEditable={false}>
        <button
          type="button"
          className="block-row__btn"
          title={t('blockRow.addBelow')}
          aria-label={t('blockRow.addBlock')}
          onClick={() => setAdding((open) => !open)}
        >
          <Plus size={16} />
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
          <GripVertical size={16} />
        </button>
        {adding && <BlockMenu onSelect={choose} onClose={() => setAdding(false)} />}
      </div>
      <div className="block-row__content">
        <BlockView block={block} {...view} />
      </div>
    </div>
  );
}

export const BlockRow = memo(BlockRowImpl);
