// What the block editor hands every block view from outside.
import { createContext, useContext } from 'react';
import type { Block } from '../model/block';
import type { CaretAsk, CaretPlace } from '../model/documentStore';

export interface EditorContextValue {
  resolveImageSrc: (src: string) => string;
  onEditTableCell: (blockId: string, row: number, col: number, text: string) => void;
  /** The caret an operation (not the element's own typing) asked for in `block`; undefined for an echo. */
  rewriteCaret: (block: Block) => CaretPlace | null | undefined;
  /** Whether the caret request is still to be written; true once. */
  takeCaretAsk: (ask: CaretAsk) => boolean;
  /** The caret request still to be written, if any. */
  pendingCaretAsk: () => CaretAsk | null;
}

export const defaultEditorContext: EditorContextValue = {
  resolveImageSrc: (src) => src,
  onEditTableCell: () => {},
  rewriteCaret: () => undefined,
  takeCaretAsk: () => true,
  pendingCaretAsk: () => null,
};

export const EditorContext = createContext<EditorContextValue>(defaultEditorContext);

export function useEditorContext(): EditorContextValue {
  return useContext(EditorContext);
}
