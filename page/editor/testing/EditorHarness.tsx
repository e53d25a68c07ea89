// Test harness: the block editor on its own, fed by a document store, for
// browser tests and benchmarks. Exposes the store and the handle to scripts.
import { createRoot } from 'react-dom/client';
import { useEffect, useRef } from 'react';
import { I18nProvider } from '../../i18n';
import { Editor, type EditorHandle } from '../Editor';
import { markdownToBlocks } from '../markdown/markdownReader';
import { blocksToMarkdown } from '../markdown/markdownWriter';
import { useDocumentStore, type DocumentStoreApi } from '../model/useDocumentStore';
import { flushRenderQueue } from '../surface/renderQueue';

export interface HarnessControl {
  api: () => DocumentStoreApi;
  handle: () => EditorHandle | null;
  markdown: () => string;
  load: (markdown: string) => void;
  flushRendering: () => void;
  unmount: () => void;
}

function Harness({
  markdown,
  filePath,
  expose,
}: {
  markdown: string;
  filePath: string | null;
  expose: (c: Omit<HarnessControl, 'unmount'>) => void;
}) {
  const api = useDocumentStore();
  const apiRef = useRef(api);
  apiRef.current = api;
  const handle = useRef<EditorHandle | null>(null);
  const loaded = useRef(false);
  if (!loaded.current) {
    loaded.current = true;
    api.replaceAll(markdownToBlocks(markdown));
  }
  useEffect(() => {
    expose({
      api: () => apiRef.current,
      handle: () => handle.current,
      markdown: () => blocksToMarkdown(apiRef.current.blocks),
      load: (text) => apiRef.current.replaceAll(markdownToBlocks(text)),
      flushRendering: flushRenderQueue,
    });
  }, [expose]);
  return <Editor ref={handle} api={api} filePath={filePath} />;
}

export function mountEditorHarness(
  root: HTMLElement,
  markdown: string,
  options: { filePath?: string | null } = {},
): Promise<HarnessControl> {
  return new Promise((resolve) => {
    const reactRoot = createRoot(root);
    reactRoot.render(
      <I18nProvider>
        <Harness
          markdown={markdown}
          filePath={options.filePath ?? null}
          expose={(control) => resolve({ ...control, unmount: () => reactRoot.unmount() })}
        />
      </I18nProvider>,
    );
  });
}
