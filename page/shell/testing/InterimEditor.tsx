// For the frame's tests: shows the blocks as plain text; editing happens
// in markdown text mode.
import { useImperativeHandle, type Ref } from 'react';
import type { EditorHandleLike, EditorProps } from '../sections';

export function InterimEditor({ api, ref }: EditorProps & { ref?: Ref<EditorHandleLike> }) {
  useImperativeHandle(ref, () => ({ insertText: () => {} }), []);
  return (
    <div className="editor">
      <div className="editor__inner">
        {api.blocks.map((b) => (
          <div key={b.id} className={`block block--${b.type}`} data-block-id={b.id}>
            {b.content}
          </div>
        ))}
      </div>
    </div>
  );
}
