// Rows for a list of sibling blocks, each wired to the store by its block id.
// Rows are memoised: an unchanged block is the same object, its handlers are
// the same functions, so one keystroke renders one row.
import { memo, useMemo, useSyncExternalStore, type MouseEvent, type ReactNode } from 'react';
import type { BlockType } from '../model/block';
import type { CaretAsk } from '../model/documentStore';
import type { DropTarget } from '../model/editorState';
import type { BlockFeed } from './blockFeed';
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
  feed: BlockFeed;
}

/** What rows need besides their block; a new object only when one of these changes. */
export interface RowsState {
  caretAsk: CaretAsk | null;
  numbers: Map<string, number>;
  draggingId: string | null;
  dropTarget: DropTarget | null;
}

function dropPosOf(state: RowsState, id: string): DropPos {
  const t = state.dropTarget;
  return t && t.blockId === id && (t.position === 'before' || t.position === 'after') ? t.position : null;
}

interface RowListProps {
  ids: readonly string[];
  state: RowsState;
  wiring: RowWiring;
  /** Blank height standing for rows that are not built, before the row with that id and after the last. */
  gapsBefore?: ReadonlyMap<string, number>;
  gapAfter?: number;
}

function Gap({ height }: { height: number }) {
  return <div className="editor__gap" contentEditable={false} aria-hidden="true" style={{ height }} />;
}

function RowListImpl({ ids, state, wiring, gapsBefore, gapAfter }: RowListProps) {
  return (
    <>
      {/* One flat keyed list: a row keeps its element when gaps come and go around it. */}
      {ids.flatMap((id) => [
        ...(gapsBefore?.has(id) ? [<Gap key={`gap:${id}`} height={gapsBefore.get(id)!} />] : []),
        <WiredRow
          key={id}
          id={id}
          caretAsk={state.caretAsk?.blockId === id ? state.caretAsk : null}
          isDragging={state.draggingId === id}
          dropPos={dropPosOf(state, id)}
          olNumber={state.numbers.get(id)}
          // Only toggles draw rows of their own, so only they follow every change of the state.
          childState={wiring.feed.get(id)?.type === 'toggle' ? state : null}
          wiring={wiring}
        />,
      ])}
      {gapAfter ? <Gap key="gap:end" height={gapAfter} /> : null}
    </>
  );
}

/** Re-renders when the ids, the rows' state or (through `version`) the types and indents change. */
export const RowList = memo(RowListImpl as (props: RowListProps & { version?: object }) => ReactNode);

interface WiredRowProps {
  id: string;
  caretAsk: CaretAsk | null;
  isDragging: boolean;
  dropPos: DropPos;
  olNumber: number | undefined;
  childState: RowsState | null;
  wiring: RowWiring;
}

const WiredRow = memo(function WiredRow({ id, childState, wiring, ...rest }: WiredRowProps) {
  const feed = wiring.feed;
  const block = useSyncExternalStore(feed.subscriber(id), () => feed.get(id)!);
  const children =
    block.type === 'toggle' && !block.collapsed && block.children && block.children.length > 0 ? block.children : null;
  const renderChildren = useMemo<(() => ReactNode) | undefined>(
    () =>
      childState && children ? () => <RowList ids={children.map((c) => c.id)} state={childState} wiring={wiring} /> : undefined,
    [childState, children, wiring],
  );
  return <BlockRow block={block} {...rest} {...wiring.handlersFor(block.id)} renderChildren={renderChildren} />;
});
