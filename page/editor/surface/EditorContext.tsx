// What the block editor hands every block view from outside.
import { createContext, useContext } from 'react';

export interface EditorContextValue {
  resolveImageSrc: (src: string) => string;
  onEditTableCell: (blockId: string, row: number, col: number, text: string) => void;
}

export const defaultEditorContext: EditorContextValue = {
  resolveImageSrc: (src) => src,
  onEditTableCell: () => {},
};

export const EditorContext = createContext<EditorContextValue>(defaultEditorContext);

export function useEditorContext(): EditorContextValue {
  return useContext(EditorContext);
}
