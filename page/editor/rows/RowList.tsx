// Rows for a list of sibling blocks, each wired to the store by its block id.
// Rows are memoised: an unchanged block is the same object, its handlers are
// the same functions, so one keystroke renders one row.
import { memo, useMemo, type MouseEvent, type ReactNode } from 'react';
import type { Block, BlockType } from '../block';
import type { DropTarget } from '../editorState';
import { BlockRow, type DropPos } from './BlockRow';

export interface RowHandlers {
  onUpdate: (text: string) => void;
  onTypeChange: (type: BlockType) => void;
  onEnter: () => void;
  onBackspaceEmpty: () => void;
  onArrow: (dir: -1 | 1) => void;
  onToggleChecked: () => void;
  onToggleCollapsed: () => void;
  onAddAfter: (type: BlockType) => void;
  onGripDown: (blockId: string, e: MouseEvent) => void;
}

export interface RowWiring {
  handlersFor(id: string): RowHandlers;
  onFocusConsumed: () => void;
}

/** What rows need besides their block; a new object only when one of these changes. */
export interface RowsState {
  focusId: string | null;
  numbers: Map<string, number>;
  draggingId: string | null;
  dropTarget: DropTarget | null;
}

function dropPosOf(state: RowsState, id: string): DropPos {
  const t = state.dropTarget;
  return t && t.blockId === id && (t.position === 'before' || t.position === 'after') ? t.position : null;
}

export function RowList({ blocks, state, wiring }: { blocks: Block[]; state: RowsState; wiring: RowWiring }) {
  return (
    <>
      {blocks.map((block) => (
        <WiredRow
          key={block.id}
          block={block}
          isFocused={state.focusId === block.id}
          isDragging={state.draggingId === block.id}
          dropPos={dropPosOf(state, block.id)}
          olNumber={state.numbers.get(block.id)}
          childState={block.type === 'toggle' && !block.collapsed && (block.children?.length ?? 0) > 0 ? state : null}
          wiring={wiring}
        />
      ))}
    </>
  );
}

interface WiredRowProps {
  block: Block;
  isFocused: boolean;
  isDragging: boolean;
  dropPos: DropPos;
  olNumber: number | undefined;
  childState: RowsState | null;
  wiring: RowWiring;
}

const WiredRow = memo(function WiredRow({ block, childState, wiring, ...rest }: WiredRowProps) {
  const children = block.children;
  const renderChildren = useMemo<(() => ReactNode) | undefined>(
    () => (childState && children ? () => <RowList blocks={children} state={childState} wiring={wiring} /> : undefined),
    [childState, children, wiring],
  );
  return (
    <BlockRow
      block={block}
      {...rest}
      {...wiring.handlersFor(block.id)}
      onFocusConsumed={wiring.onFocusConsumed}
      renderChildren={renderChildren}
    />
  );
});
