import { createRoot } from 'react-dom/client';
import { I18nProvider } from './i18n';
import { Editor } from './editor/Editor';
import { MarkdownEditor } from './editor/MarkdownEditor';
import { App } from './shell/App';
import type { FrameSections } from './shell/sections';
import { useAgentSection } from './agent/useAgentSection';
import { useTerminalSection } from './terminal/useTerminalSection';
import { useWorkspaceSection } from './workspace/useWorkspaceSection';

const sections: FrameSections = {
  useWorkspace: useWorkspaceSection,
  useAgent: useAgentSection,
  useTerminal: useTerminalSection,
  Editor,
  MarkdownEditor,
};

createRoot(document.getElementById('root')!).render(
  <I18nProvider>
    <App sections={sections} />
  </I18nProvider>,
);
