// Test harness: the block editor inside a stand-in window shell. Every bridge
// call and every stored image goes to functions the test runner exposes
// (`hostInvoke`, `hostSaveImage`), which act on a real temporary folder.
import { createRoot } from 'react-dom/client';
import { useEffect, useRef } from 'react';
import { I18nProvider } from '../../i18n';
import { Editor, type EditorHandle } from '../Editor';
import { markdownToBlocks } from '../markdown/markdownReader';
import { blocksToMarkdown } from '../markdown/markdownWriter';
import { useDocumentStore, type DocumentStoreApi } from '../model/useDocumentStore';

declare global {
  interface Window {
    hostInvoke(cmd: string, args: unknown): Promise<{ ok: boolean; value: unknown }>;
    hostSaveImage(base64: string, type: string): Promise<string | null>;
  }
}

export interface HostedHarness {
  unmount: () => void;
  api: () => DocumentStoreApi;
  handle: () => EditorHandle | null;
  markdown: () => string;
}

function installBridge(): void {
  const bridge = {
    async invoke(cmd: string, args: unknown) {
      const answer = await window.hostInvoke(cmd, args ?? {});
      if (!answer.ok) throw answer.value;
      return answer.value;
    },
    addListener: () => 0,
    removeListener: () => {},
  };
  Object.defineProperty(window, '__ORADEL__', { value: bridge, configurable: true });
}

async function saveImage(blob: Blob): Promise<string | null> {
  const bytes = new Uint8Array(await blob.arrayBuffer());
  let text = '';
  for (const b of bytes) text += String.fromCharCode(b);
  return window.hostSaveImage(btoa(text), blob.type);
}

type Exposed = Omit<HostedHarness, 'unmount'>;

function Harness(props: { markdown: string; filePath: string | null; saver: boolean; expose: (h: Exposed) => void }) {
  const api = useDocumentStore();
  const apiRef = useRef(api);
  apiRef.current = api;
  const handle = useRef<EditorHandle | null>(null);
  const loaded = useRef(false);
  if (!loaded.current) {
    loaded.current = true;
    api.replaceAll(markdownToBlocks(props.markdown));
  }
  const { expose } = props;
  useEffect(() => {
    expose({ api: () => apiRef.current, handle: () => handle.current, markdown: () => blocksToMarkdown(apiRef.current.blocks) });
  }, [expose]);
  return <Editor ref={handle} api={api} filePath={props.filePath} saveImageBlob={props.saver ? saveImage : undefined} />;
}

export function mountHostedEditor(
  root: HTMLElement,
  markdown: string,
  options: { filePath?: string | null; saver?: boolean; hosted?: boolean } = {},
): Promise<HostedHarness> {
  if (options.hosted !== false) installBridge();
  else delete (window as { __ORADEL__?: unknown }).__ORADEL__;
  const reactRoot = createRoot(root);
  return new Promise((resolve) => {
    const expose = (h: Exposed) => resolve({ ...h, unmount: () => reactRoot.unmount() });
    reactRoot.render(
      <I18nProvider>
        <Harness markdown={markdown} filePath={options.filePath ?? null} saver={options.saver !== false} expose={expose} />
      </I18nProvider>,
    );
  });
}
