// The frame with its interim workspace and a terminal section without a
// session, for browser tests: window.mountFrame() renders it into #root.
import { useCallback, useMemo, useState } from 'react';
import { createRoot } from 'react-dom/client';
import { MarkdownEditor } from '../../editor/MarkdownEditor';
import { I18nProvider } from '../../i18n';
import { useAbsentAgent } from '../absentSections';
import { App } from '../App';
import { InterimEditor } from './InterimEditor';
import { useInterimWorkspace } from './interimWorkspace';
import type { FrameSections, TerminalSection } from '../sections';

function useTestTerminal(): TerminalSection {
  const [started, setStarted] = useState(false);
  const [visible, setVisible] = useState(false);
  const start = useCallback(() => {
    setStarted(true);
    setVisible(true);
  }, []);
  const toggle = useCallback(() => {
    setStarted(true);
    setVisible((v) => !started || !v);
  }, [started]);
  const controls = useMemo(() => ({ start, sendText: () => {}, sendPrompt: () => {} }), [start]);
  return {
    started,
    visible,
    toggle,
    controls,
    titlebarMenu: null,
    panel: started ? <div className={visible ? 'test-terminal' : 'test-terminal terminal--hidden'} hidden={!visible} /> : null,
    minbar: <div className="terminal-minbar" />,
    onWindowFocus: () => {},
    hasFocus: () => false,
  };
}

const sections: FrameSections = {
  useWorkspace: useInterimWorkspace,
  useAgent: useAbsentAgent,
  useTerminal: useTestTerminal,
  Editor: InterimEditor,
  MarkdownEditor,
};

declare global {
  interface Window {
    mountFrame(): void;
  }
}

window.mountFrame = () =>
  createRoot(document.getElementById('root')!).render(
    <I18nProvider>
      <App sections={sections} />
    </I18nProvider>,
  );
