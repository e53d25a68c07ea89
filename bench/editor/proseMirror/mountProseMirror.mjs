// ProseMirror on a markdown document, as a markdown editor built on it mounts
// it: prosemirror-markdown's schema and parser, history, the base keymap, and
// pasted text read as markdown. Bundled for the page; the benchmark sets it
// beside the block editor in the same engine.
import { baseKeymap } from 'prosemirror-commands';
import { history, redo, undo } from 'prosemirror-history';
import { keymap } from 'prosemirror-keymap';
import { defaultMarkdownParser, defaultMarkdownSerializer } from 'prosemirror-markdown';
import { Slice } from 'prosemirror-model';
import { EditorState } from 'prosemirror-state';
import { EditorView } from 'prosemirror-view';
import 'prosemirror-view/style/prosemirror.css';
import './proseMirror.css';

export function mountProseMirror(root, markdown) {
  const state = EditorState.create({
    doc: defaultMarkdownParser.parse(markdown),
    plugins: [
      history(),
      keymap({ 'Mod-z': undo, 'Shift-Mod-z': redo, 'Mod-y': redo }),
      keymap(baseKeymap),
    ],
  });
  const view = new EditorView(root, {
    state,
    clipboardTextParser: (text) => Slice.maxOpen(defaultMarkdownParser.parse(text).content),
  });
  view.dom.classList.add('bench-prosemirror');
  return {
    view,
    undo: () => undo(view.state, view.dispatch),
    redo: () => redo(view.state, view.dispatch),
    markdown: () => defaultMarkdownSerializer.serialize(view.state.doc),
    blocks: () => view.state.doc.childCount,
    unmount: () => view.destroy(),
  };
}
