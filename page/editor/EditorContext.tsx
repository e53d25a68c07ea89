// What the block editor hands every block view from outside.
import { createContext, useContext } from 'react';
import type { Block } from './block';

export interface EditorContextValue {
  resolveImageSrc: (src: string) => string;
  syncToken: number;
  /** The store's block now, which a view re-rendered by a new token may not have been handed yet. */
  currentBlock: (id: string) => Block | null;
  onEditTableCell: (blockId: string, row: number, col: number, text: string) => void;
}

export const defaultEditorContext: EditorContextValue = {
  resolveImageSrc: (src) => src,
  syncToken: 0,
  currentBlock: () => null,
  onEditTableCell: () => {},
};

export const EditorContext = createContext<EditorContextValue>(defaultEditorContext);

export function useEditorContext(): EditorContextValue {
  return useContext(EditorContext);
}
