// The block editor: the store's blocks as a column of rows, and the handlers
// that turn keys, typing, clicks, pastes and drags into store operations.
//
// What one key press in a block meets, in order (the first to take it, by
// preventDefault or stopPropagation, ends the walk where it says):
//  1. window, capture: the selected image's keys (input/useImageSelection.ts);
//  2. document, capture: the frame's shortcuts (shell/shortcuts.ts), and the
//     block writer forgets the selection ends it read (surface/blockWriter.ts);
//  3. ".editor__inner", capture: `beforeViewLayers` (input/keys/keymap.ts);
//  4. the block element's own handler (view/BlockView.tsx, a toggle's title
//     too: Enter, Backspace in an empty block, the vertical arrows);
//  5. ".editor__inner", bubbling: `editorLayers`, layer by layer;
//  6. document, bubbling: an open menu's Escape (shared/useDismiss.ts);
//  7. window, bubbling: Ctrl held (input/clicks.ts).
import { useEffect, useImperativeHandle, useLayoutEffect, useMemo, useRef, useState, type Ref } from 'react';
import { createPortal } from 'react-dom';
import { useT } from '../i18n';
import type { BlockType } from './model/block';
import { EditorContext, type EditorContextValue } from './surface/EditorContext';
import { initialUiState, type EditorUiState } from './model/editorState';
import { makeImageSrcResolver } from './images/imageSources';
import { insertAtCaret } from './input/insertText';
import { numberOrderedItems, sameNumbering } from './model/numbering';
import type { EditorRuntime, UiUpdate } from './model/runtime';
import type { DocumentStoreApi } from './model/useDocumentStore';
import { useToast } from '../shared/useToast';
import { useRowWindow } from './view/useRowWindow';
import { runLayers } from './input/keys/dispatcher';
import { beforeViewLayers, editorLayers } from './input/keys/keymap';
import { onArrow, onBackspaceEmpty, onEnter } from './input/keys/rowCallbacks';
import { handleBeforeInput, handleCompositionEnd, handleCompositionStart, handleEditorInput } from './input/editorInput';
import { selectWordAtPoint } from './input/wordSelection';
import { handlePaste } from './input/paste';
import { installCopyCut } from './input/copyCut';
import { installAcrossBlocks } from './selection/acrossBlocks';
import { startBlockDrag } from './view/drag';
import { handleEditorContextMenu } from './input/contextMenu';
import { handleEditorClick, trackCtrl, trackHoveredRow } from './input/clicks';
import { BlockFeed } from './view/blockFeed';
import { RowList, type RowHandlers, type RowWiring, type RowsState } from './view/RowList';
import { EditorOverlays } from './view/EditorOverlays';
import { useImagesAndDrops } from './useImagesAndDrops';
import { exposeEditorFaces, exposeEditorRuntime, exposeEditorStore } from './model/automationStore';
import { surfaceOf } from './surface/editingSurface';
import { readSelectionBack } from './surface/caret';
import './editor.css';

export interface EditorProps {
  api: DocumentStoreApi;
  filePath: string | null;
  saveImageBlob?: (blob: Blob) => Promise<string | null>;
}

export interface EditorHandle {
  insertText(text: string): void;
}

interface Latest {
  props: EditorProps;
  ui: EditorUiState;
  resolve: (src: string) => string;
}

export function Editor({ ref, ...props }: EditorProps & { ref?: Ref<EditorHandle> }) {
  const { api, filePath } = props;
  const t = useT();
  const [ui, setUiState] = useState<EditorUiState>(initialUiState);
  const resolveImageSrc = useMemo(() => makeImageSrcResolver(filePath), [filePath]);
  const latest = useRef<Latest>({ props, ui, resolve: resolveImageSrc });
  latest.current = { props, ui, resolve: resolveImageSrc };
  const innerRef = useRef<HTMLDivElement>(null);
  const wiringRef = useRef<RowWiring | null>(null);
  const setToast = useMemo(() => (text: string | null) => setUiState((s) => ({ ...s, toastText: text })), []);
  const showToast = useToast(setToast);

  // One runtime for the editor's life; the translator is read through it.
  const [rt] = useState<EditorRuntime>(() => {
    const runtime: EditorRuntime = {
      api: () => latest.current.props.api,
      block: (id) => wiringRef.current?.feed.get(id) ?? null,
      filePath: () => latest.current.props.filePath,
      saveImageBlob: () => latest.current.props.saveImageBlob,
      resolveImageSrc: (src) => latest.current.resolve(src),
      t,
      ui: () => latest.current.ui,
      setUi: (update: UiUpdate) =>
        setUiState((s) => {
          const patch = typeof update === 'function' ? update(s) : update;
          const next = { ...s, ...patch };
          latest.current = { ...latest.current, ui: next };
          return next;
        }),
      showToast,
      inner: () => innerRef.current,
      refs: { dropLine: null, imageOverlay: null, draggedImage: null },
      insertAtCaret: (text) => insertAtCaret(runtime, text),
    };
    return runtime;
  });
  rt.t = t;

  const wiring = useMemo<RowWiring>(() => {
    const cache = new Map<string, RowHandlers>();
    return {
      feed: new BlockFeed(),
      handlersFor(id) {
        let h = cache.get(id);
        if (!h) {
          h = {
            onUpdate: (text) => rt.api().updateContent(id, text),
            onTypeChange: (type: BlockType) => rt.api().changeType(id, type),
            onEnter: () => onEnter(rt, id),
            onBackspaceEmpty: () => onBackspaceEmpty(rt, id),
            onArrow: (dir) => onArrow(rt, id, dir),
            onToggleChecked: () => rt.api().toggleChecked(id),
            onToggleCollapsed: () => rt.api().toggleCollapsed(id),
            onAddAfter: (type: BlockType) => rt.api().insertAfter(id, type),
            onGripDown: (blockId, e) => startBlockDrag(rt, blockId, e.nativeEvent, e.currentTarget as Element),
          };
          cache.set(id, h);
        }
        return h;
      },
    };
  }, [rt]);

  wiringRef.current = wiring;

  const context = useMemo<EditorContextValue>(
    () => ({
      resolveImageSrc,
      onEditTableCell: api.updateTableCell,
      rewriteCaret: api.rewriteCaret,
      takeCaretAsk: api.takeCaretAsk,
      pendingCaretAsk: api.pendingCaretAsk,
    }),
    [resolveImageSrc, api.updateTableCell, api.rewriteCaret, api.takeCaretAsk, api.pendingCaretAsk],
  );

  // Rows read their blocks from the feed; the list of rows and the numbers
  // follow only changes of order, type and indent.
  const feedView = useMemo(() => wiring.feed.update(api.blocks), [wiring, api.blocks]);
  useLayoutEffect(() => wiring.feed.publish(), [wiring, api.blocks]);
  useLayoutEffect(() => exposeEditorStore(api), [api]);
  useLayoutEffect(() => exposeEditorRuntime(rt), [rt]);
  useLayoutEffect(() => exposeEditorFaces((el) => surfaceOf(el)?.state), []);
  const numbersRef = useRef(new Map<string, number>());
  const numbers = useMemo(() => {
    numbersRef.current = sameNumbering(numbersRef.current, numberOrderedItems(latest.current.props.api.blocks));
    return numbersRef.current;
    // The feed's view is new exactly when the numbering may have changed.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [feedView]);

  const dropTarget = ui.draggingBlockId ? ui.blockDropTarget : ui.imageDropTarget;
  const rowWindow = useRowWindow(feedView, wiring.feed, innerRef, api.caretAsk?.blockId ?? null);

  const rowsState = useMemo<RowsState>(
    () => ({ caretAsk: api.caretAsk, numbers, draggingId: ui.draggingBlockId, dropTarget }),
    [api.caretAsk, numbers, ui.draggingBlockId, dropTarget],
  );

  useImperativeHandle(ref, () => ({
    insertText(text: string) {
      if (insertAtCaret(rt, text)) return;
      const last = api.blocks[api.blocks.length - 1];
      if (!last) return;
      const id = api.insertAfter(last.id, 'p');
      api.updateContent(id, text);
    },
  }));

  useEffect(() => trackCtrl(rt), [rt]);
  useEffect(() => (innerRef.current ? trackHoveredRow(innerRef.current) : undefined), []);
  const dropHandlers = useImagesAndDrops(rt, ui, api.blocks, filePath);

  // beforeinput is a native event only (its input type is what matters); copy
  // and cut are taken on the document (see installCopyCut), as are the presses
  // and moves that draw a selection across blocks.
  useEffect(() => {
    const inner = innerRef.current;
    if (!inner) return;
    const onBeforeInput = (e: Event) => handleBeforeInput(rt, e as InputEvent);
    inner.addEventListener('beforeinput', onBeforeInput);
    const removeCopyCut = installCopyCut(rt, inner);
    const removeAcross = installAcrossBlocks(() => rt.api().blocks);
    const onSelectionChange = () => readSelectionBack(rt);
    document.addEventListener('selectionchange', onSelectionChange);
    return () => {
      document.removeEventListener('selectionchange', onSelectionChange);
      inner.removeEventListener('beforeinput', onBeforeInput);
      removeCopyCut();
      removeAcross();
    };
  }, [rt]);

  return (
    <EditorContext.Provider value={context}>
      <div className={`editor${ui.ctrlHeld ? ' editor--ctrl' : ''}`}>
        <div
          ref={innerRef}
          className="editor__inner"
          onKeyDownCapture={(e) => {
            // The keys' commands read the selection from the store: it is the page's as the key arrives.
            readSelectionBack(rt);
            runLayers(beforeViewLayers, rt, e.nativeEvent);
          }}
          onKeyDown={(e) => runLayers(editorLayers, rt, e.nativeEvent)}
          onInput={(e) => {
            handleEditorInput(rt, e.nativeEvent);
            // The caret after the typing is the selection its history step ends with.
            readSelectionBack(rt);
          }}
          onCompositionStart={handleCompositionStart}
          onCompositionEnd={(e) => handleCompositionEnd(rt, e.nativeEvent)}
          onMouseDown={(e) => selectWordAtPoint(e.nativeEvent)}
          onPaste={(e) => void handlePaste(rt, e.nativeEvent)}
          onClick={(e) => handleEditorClick(rt, e.nativeEvent)}
          onContextMenu={(e) => handleEditorContextMenu(rt, e.nativeEvent)}
          {...dropHandlers}
        >
          <div
            className="editor__drop-line"
            style={{ display: 'none' }}
            ref={(el) => {
              rt.refs.dropLine = el;
            }}
          />
          <RowList
            ids={rowWindow.ids}
            gapsBefore={rowWindow.gapsBefore}
            gapAfter={rowWindow.gapAfter}
            version={feedView}
            state={rowsState}
            wiring={wiring}
          />
        </div>
        {/* The overlays stand at viewport coordinates; the document's scroller
            contains its layout, so they live outside it. */}
        {createPortal(<EditorOverlays rt={rt} ui={ui} />, document.body)}
      </div>
    </EditorContext.Provider>
  );
}
