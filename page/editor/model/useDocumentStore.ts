// React binding of the document store: one store for the life of the page,
// one render and one history observation per batch of operations.
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import type { Block, BlockType } from './block';
import type { DocumentSource } from '../markdown/documentSource';
import {
  DocumentStore,
  type BlockCaret,
  type CaretPlace,
  type InsertPosition,
  type MergeResult,
  type MovePosition,
  type StoreView,
} from './documentStore';

export interface DocumentStoreApi {
  blocks: Block[];
  focusId: string | null;
  /** The reading the blocks grew from (null: none). */
  source: DocumentSource | null;
  replaceAll: (list: Block[], caret?: BlockCaret | null, source?: DocumentSource | null) => void;
  adoptSource: (source: DocumentSource) => void;
  updateContent: (id: string, text: string, caret?: CaretPlace) => void;
  updateTableCell: (id: string, row: number, col: number, text: string) => void;
  updateBody: (id: string, body: string) => void;
  toggleChecked: (id: string) => void;
  toggleCollapsed: (id: string) => void;
  changeType: (id: string, type: BlockType, clear?: boolean) => void;
  insertAfter: (id: string, type?: BlockType) => string;
  insertBefore: (id: string, type?: BlockType, keepFocus?: boolean) => string;
  insertAsFirstChild: (id: string, type?: BlockType) => string;
  insertAsLastChild: (id: string | null, type?: BlockType) => string;
  insertBlocks: (id: string, position: InsertPosition, list: Block[]) => void;
  enterToggleChild: (id: string, title: string, rest: string) => string;
  enterToggleSibling: (id: string, title: string, rest: string) => string;
  splitBlock: (id: string, offset: number, type: BlockType) => string;
  mergeWithPrevious: (id: string) => MergeResult | null;
  unwrapToggle: (id: string) => string | null;
  remove: (id: string) => void;
  focusNeighbor: (id: string, dir: -1 | 1, x?: number) => void;
  focusAt: (id: string, offset: number) => void;
  consumeFocus: () => CaretPlace | null;
  move: (id: string, targetId: string, position: MovePosition) => void;
  indent: (id: string) => void;
  outdent: (id: string) => void;
  undo: () => boolean;
  redo: () => boolean;
  beginTransaction: () => void;
  endTransaction: () => void;
}

export function useDocumentStore(): DocumentStoreApi {
  const storeRef = useRef<DocumentStore | null>(null);
  if (storeRef.current === null) storeRef.current = new DocumentStore();
  const store = storeRef.current;

  // A new view object per operation: React batches the updates of one event
  // into one render, after which the layout effect observes the batch once.
  const [view, setView] = useState<StoreView>(() => store.view());
  store.onChange = () => setView(store.view());

  useLayoutEffect(() => {
    store.observe();
  }, [store, view]);

  useEffect(() => () => store.dispose(), [store]);

  return useMemo<DocumentStoreApi>(
    () => ({
      blocks: view.blocks,
      focusId: view.focusId,
      source: view.source,
      replaceAll: store.replaceAll,
      adoptSource: store.adoptSource,
      updateContent: store.updateContent,
      updateTableCell: store.updateTableCell,
      updateBody: store.updateBody,
      toggleChecked: store.toggleChecked,
      toggleCollapsed: store.toggleCollapsed,
      changeType: store.changeType,
      insertAfter: store.insertAfter,
      insertBefore: store.insertBefore,
      insertAsFirstChild: store.insertAsFirstChild,
      insertAsLastChild: store.insertAsLastChild,
      insertBlocks: store.insertBlocks,
      enterToggleChild: store.enterToggleChild,
      enterToggleSibling: store.enterToggleSibling,
      splitBlock: store.splitBlock,
      mergeWithPrevious: store.mergeWithPrevious,
      unwrapToggle: store.unwrapToggle,
      remove: store.remove,
      focusNeighbor: store.focusNeighbor,
      focusAt: store.focusAt,
      consumeFocus: store.consumeFocus,
      move: store.move,
      indent: store.indent,
      outdent: store.outdent,
      undo: store.undo,
      redo: store.redo,
      beginTransaction: store.beginTransaction,
      endTransaction: store.endTransaction,
    }),
    [store, view],
  );
}
