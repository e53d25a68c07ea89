// A page for the browser tests: the sidebar and the tab area mounted alone
// over the fake bridge, with every callback recorded.
import { useState } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { FakeBridge } from '../../host/testing/fakeBridge';
import { I18nProvider } from '../../i18n';
import { DocumentFile } from '../documentFile';
import { DocumentTitle } from '../DocumentTitle';
import { ImageViewer } from '../ImageViewer';
import { Sidebar, type SidebarProps } from '../Sidebar';
import { Tabbar } from '../Tabbar';
import { activeTab, closeTabAt, type OpenTab, type TabsState } from '../tabs';
import { FakeFiles } from './fakeFiles';

export interface Recorded {
  calls: [string, ...unknown[]][];
}

export const recorded: Recorded = { calls: [] };
const record =
  (name: string) =>
  (...args: unknown[]) =>
    void recorded.calls.push([name, ...args]);

// Answers that the test releases by hand, keyed by command and argument.
const pending = new Map<string, { resolve(v: unknown): void; reject(e: unknown): void }>();
export function release(key: string, value: unknown, fails = false): boolean {
  const p = pending.get(key);
  if (!p) return false;
  pending.delete(key);
  if (fails) p.reject(value);
  else p.resolve(value);
  return true;
}
export const waiting = () => [...pending.keys()];

export function installBridge(): FakeBridge {
  const bridge = new FakeBridge().install();
  const held = (cmd: string, key: (a: Record<string, unknown>) => string) =>
    bridge.answer(cmd, (args) => new Promise((resolve, reject) => pending.set(`${cmd}:${key(args)}`, { resolve, reject })));
  held('list_md_files', (a) => String(a.dir));
  held('list_drives', () => '');
  bridge.answer('parent_dir', (a) => {
    const p = String(a.path);
    const cut = Math.max(p.lastIndexOf('/'), p.lastIndexOf('\\'));
    return cut > 0 ? p.slice(0, cut) : null;
  });
  bridge.answer('get_default_cwd', () => '/home/u');
  return bridge;
}

let root: Root | null = null;
let setSidebarProps: ((p: Partial<SidebarProps>) => void) | null = null;

function SidebarHost(initial: Partial<SidebarProps>) {
  const [props, setProps] = useState<Partial<SidebarProps>>(initial);
  setSidebarProps = (p) => setProps((old) => ({ ...old, ...p }));
  return (
    <Sidebar
      folder={null}
      currentFile={null}
      refreshKey={0}
      onOpenFile={record('openFile')}
      onChangeFolder={record('changeFolder')}
      onPickFolder={record('pickFolder')}
      onNewFile={record('newFile')}
      onInsertImage={record('insertImage')}
      onClose={record('close')}
      {...props}
    />
  );
}

function mount(node: React.ReactNode) {
  root?.unmount();
  document.body.innerHTML =
    '<div id="root"></div><textarea id="outside" style="position:fixed;top:10px;right:10px;width:200px;height:60px"></textarea>';
  recorded.calls = [];
  root = createRoot(document.getElementById('root')!);
  root.render(<I18nProvider>{node}</I18nProvider>);
}

export function mountSidebar(props: Partial<SidebarProps>): void {
  mount(<SidebarHost {...props} />);
}

export function updateSidebar(props: Partial<SidebarProps>): void {
  setSidebarProps?.(props);
}

let renameAnswer = true;
export function answerRenames(ok: boolean): void {
  renameAnswer = ok;
}

function TabsHost({ initial }: { initial: TabsState }) {
  const [state, setState] = useState(initial);
  const [path, setPath] = useState<string | null>(() => activeTab(initial)?.path ?? null);
  const active = activeTab(state);
  return (
    <main className="shell">
      <Tabbar
        tabs={state.tabs}
        activeIdx={state.activeIdx}
        onSelect={(i) => {
          record('select')(i);
          setState((s) => ({ ...s, activeIdx: i }));
        }}
        onClose={(i) => {
          record('closeTab')(i);
          setState((s) => closeTabAt(s, i));
        }}
      />
      {active?.kind === 'image' ? (
        <ImageViewer path={active.path} />
      ) : (
        <div className="document-title-wrap">
          <DocumentTitle
            path={active ? active.path : path}
            onRename={async (name) => {
              record('rename')(name);
              if (!renameAnswer) return false;
              const p = (active?.path ?? path ?? '').replace(/[^/\\]*$/, name + '.md');
              setPath(p);
              setState((s) => ({ ...s, tabs: s.tabs.map((t, i) => (i === s.activeIdx ? { ...t, path: p } : t)) }));
              return true;
            }}
          />
        </div>
      )}
    </main>
  );
}

export function mountTabs(tabs: OpenTab[], activeIdx: number): void {
  mount(<TabsHost initial={{ tabs, activeIdx }} />);
}

// Stores an image through the document file over an in-memory disk and
// answers the result with the stored bytes' PNG signature and size.
export async function storeImage(type: string, decodable: boolean) {
  const files = new FakeFiles().install();
  try {
    files.put('/d/n.md', 'x');
    const file = new DocumentFile({ replaceAll: () => {}, stepTo: () => {} }, [], {
      confirmDiscard: async () => false,
      askOutsideChange: async () => 'keep',
      askRestoreInterrupted: async () => 'later',
      askSaveUntitled: async () => 'stay',
      promptName: () => null,
      now: () => new Date(2026, 0, 2, 3, 4, 5),
    });
    await file.openPath('/d/n.md');
    let bytes: BlobPart = new Uint8Array([1, 2, 3]);
    if (decodable) {
      const canvas = document.createElement('canvas');
      canvas.width = 7;
      canvas.height = 5;
      canvas.getContext('2d')!.fillRect(0, 0, 7, 5);
      bytes = await new Promise<Blob>((r) => canvas.toBlob((b) => r(b!), 'image/webp'));
    }
    const result = await file.saveImageBlob(new Blob([bytes], { type }));
    const stored = result ? files.files.get('/d/' + result)?.bytes : undefined;
    if (!stored) return { result, stored: null };
    const bitmap = await createImageBitmap(new Blob([new Uint8Array(stored)]));
    const signature = Array.from(stored.slice(0, 4));
    return { result, stored: { signature, width: bitmap.width, height: bitmap.height } };
  } finally {
    installBridge();
  }
}
