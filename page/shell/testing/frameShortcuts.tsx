// Test harness part: the frame's own shortcut listener bound to the harness's
// store, so undo and redo reach the document as they do inside the frame.
import { createRoot } from 'react-dom/client';
import { useGlobalShortcuts } from '../shortcuts';
import type { HarnessControl } from '../../editor/testing/EditorHarness';

function FrameShortcuts({ control }: { control: HarnessControl }) {
  const none = () => {};
  useGlobalShortcuts(
    {
      undo: () => control.api().undo(),
      redo: () => control.api().redo(),
      save: none,
      saveAs: none,
      open: none,
      newFile: none,
      toggleTerminal: none,
      toggleMarkdownMode: none,
    },
    () => false,
  );
  return null;
}

export function mountFrameShortcuts(control: HarnessControl): void {
  const host = document.createElement('div');
  document.body.appendChild(host);
  createRoot(host).render(<FrameShortcuts control={control} />);
}
