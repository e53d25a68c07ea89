import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { I18nProvider } from '../i18n';
import { MarkdownEditor } from '../editor/MarkdownEditor';
import { FakeBridge } from '../host/testing/fakeBridge';
import { useAbsentAgent, useAbsentTerminal } from './absentSections';
import { App } from './App';
import { InterimEditor } from './testing/InterimEditor';
import type { FrameSections, WorkspaceSection } from './sections';

const noFile: WorkspaceSection['file'] = {
  path: '/home/u/notes/plan.md',
  folder: null,
  openFile: async () => {},
  saveFile: async () => {},
  saveAs: async () => {},
  newFile: async () => null,
  saveImageBlob: async () => null,
};

function sectionsWith(overrides: Partial<FrameSections> = {}, file = noFile): FrameSections {
  const workspace: WorkspaceSection = {
    file,
    createNewFile: () => {},
    sidebar: <div className="test-sidebar" />,
    tabbar: null,
    documentTitle: null,
    imageViewer: null,
    onWindowFocus: () => {},
  };
  return {
    useWorkspace: () => workspace,
    useAgent: useAbsentAgent,
    useTerminal: useAbsentTerminal,
    Editor: InterimEditor,
    MarkdownEditor,
    ...overrides,
  };
}

function mount(sections: FrameSections) {
  return render(
    <I18nProvider>
      <App sections={sections} />
    </I18nProvider>,
  );
}

beforeEach(() => localStorage.clear());
afterEach(() => {
  cleanup();
  FakeBridge.uninstall();
  vi.restoreAllMocks();
});

describe('the frame', () => {
  it('writes the five layout keys with their defaults after the first render', () => {
    mount(sectionsWith());
    expect(
      Object.fromEntries(
        ['terminalHeight', 'sidebarOpen', 'sidebarWidth', 'markdownMode', 'fullWidth'].map((k) => [k, localStorage.getItem(k)]),
      ),
    ).toEqual({ terminalHeight: '240', sidebarOpen: '1', sidebarWidth: '240', markdownMode: '0', fullWidth: '0' });
    expect(document.documentElement.style.getPropertyValue('--terminal-h')).toBe('240px');
    expect(document.querySelector('.app')!.className).toBe('app app--with-sidebar');
    expect(screen.getByText('plan.md')).toBeTruthy();
    expect(document.querySelector('.statusbar')!.textContent).toBe('1 block/home/u/notes/plan.md');
  });

  it('calls the focus handlers in the order agent, workspace, then terminal on the next turn', async () => {
    new FakeBridge().install();
    const order: string[] = [];
    const sections = sectionsWith({
      useAgent: () => ({ selectionText: null, popup: null, onWindowFocus: () => order.push('agent') }),
      useTerminal: () => ({ ...useAbsentTerminal(), onWindowFocus: () => order.push('terminal') }),
    });
    const ws = sections.useWorkspace;
    sections.useWorkspace = (ctx) => ({ ...ws(ctx), onWindowFocus: () => order.push('workspace') });
    mount(sections);
    vi.useFakeTimers();
    try {
      act(() => void window.dispatchEvent(new Event('focus')));
      expect(order).toEqual(['agent', 'workspace']);
      vi.runAllTimers();
      expect(order).toEqual(['agent', 'workspace', 'terminal']);
    } finally {
      vi.useRealTimers();
    }
  });

  it('falls back from an editor that keeps failing to text mode over the same document', () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    vi.spyOn(console, 'error').mockImplementation(() => {});
    function Broken(): never {
      throw new Error('view exploded');
    }
    const sections = sectionsWith({ Editor: Broken as unknown as FrameSections['Editor'] });
    let store!: Parameters<FrameSections['useWorkspace']>[0]['store'];
    const ws = sections.useWorkspace;
    sections.useWorkspace = (ctx) => ((store = ctx.store), ws(ctx));
    mount(sections);
    expect(screen.getByRole('alert').textContent).toContain('view exploded');
    act(() => store.replaceAll([{ id: 'a', type: 'h1', content: 'Kept' }]));
    fireEvent.click(screen.getByText('Edit as markdown text (Ctrl+Shift+M)'));
    expect((document.querySelector('.md-editor__textarea') as HTMLTextAreaElement).value).toBe('# Kept');
  });

  it('switches to markdown mode with Ctrl+Shift+M and back', () => {
    mount(sectionsWith());
    fireEvent.keyDown(document.body, { code: 'KeyM', key: 'Ь', ctrlKey: true, shiftKey: true });
    expect(document.querySelector('.md-editor__textarea')).not.toBeNull();
    expect(localStorage.getItem('markdownMode')).toBe('1');
    fireEvent.keyDown(document.body, { code: 'KeyM', key: 'M', metaKey: true, shiftKey: true });
    expect(document.querySelector('.md-editor__textarea')).toBeNull();
  });

  it('shows no document and no terminal until the start-up restore has decided', () => {
    const started = { started: true, visible: true, panel: <div className="test-terminal" /> };
    let restoring = true;
    const base = sectionsWith();
    const sections = sectionsWith({
      useWorkspace: (ctx) => ({ ...base.useWorkspace(ctx), restoring }),
      useTerminal: () => ({ ...useAbsentTerminal(), ...started }),
    });
    const view = mount(sections);
    const shown = (css: string) => document.querySelector(css) !== null;
    for (const markdownMode of [false, true]) {
      if (markdownMode) fireEvent.keyDown(document.body, { code: 'KeyM', key: 'M', ctrlKey: true, shiftKey: true });
      expect([shown('.editor'), shown('.md-editor__textarea'), shown('.test-terminal')]).toEqual([false, false, false]);
    }
    restoring = false;
    view.rerender(
      <I18nProvider>
        <App sections={sections} />
      </I18nProvider>,
    );
    expect([shown('.md-editor__textarea'), shown('.test-terminal')]).toEqual([true, true]);
  });
});
