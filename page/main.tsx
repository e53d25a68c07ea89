import { createRoot } from 'react-dom/client';
import { I18nProvider } from './i18n';
import { MarkdownEditor } from './editor/MarkdownEditor';
import { App } from './shell/App';
import { useAbsentAgent, useAbsentTerminal } from './shell/absentSections';
import { InterimEditor } from './shell/InterimEditor';
import type { FrameSections } from './shell/sections';
import { useWorkspaceSection } from './workspace/useWorkspaceSection';

const sections: FrameSections = {
  useWorkspace: useWorkspaceSection,
  useAgent: useAbsentAgent,
  useTerminal: useAbsentTerminal,
  Editor: InterimEditor,
  MarkdownEditor,
};

createRoot(document.getElementById('root')!).render(
  <I18nProvider>
    <App sections={sections} />
  </I18nProvider>,
);
