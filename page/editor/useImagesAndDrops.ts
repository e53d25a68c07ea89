// The editor's image and drag wiring in one place: the image selection's listeners,
// the drag marks and the drag handlers of ".editor__inner".
import { useMemo, type DragEvent as ReactDragEvent } from 'react';
import type { Block } from './model/block';
import type { EditorUiState } from './model/editorState';
import { useImageSelection } from './input/useImageSelection';
import type { EditorRuntime } from './model/runtime';
import { handleDragEnd, handleDragLeave, handleDragOver, handleDrop, handleImageDragStart } from './images/dataDrops';
import { useDropMarks } from './images/useDropMarks';

export function useImagesAndDrops(rt: EditorRuntime, ui: EditorUiState, blocks: Block[], filePath: string | null) {
  const sel = ui.imageSelection;
  useImageSelection(rt, sel?.blockId ?? null, sel?.imgIdx ?? -1, blocks, filePath);
  const line = useMemo(() => () => rt.refs.dropLine, [rt]);
  useDropMarks(line, ui.draggingBlockId, ui.blockDropTarget, ui.imageDropTarget, blocks);
  return useMemo(
    () => ({
      onDragStart: (e: ReactDragEvent) => handleImageDragStart(rt, e.nativeEvent),
      onDragOver: (e: ReactDragEvent) => handleDragOver(rt, e.nativeEvent),
      onDrop: (e: ReactDragEvent) => handleDrop(rt, e.nativeEvent),
      onDragEnd: () => handleDragEnd(rt),
      onDragLeave: (e: ReactDragEvent) => handleDragLeave(rt, e.nativeEvent),
    }),
    [rt],
  );
}
