import { createRoot } from 'react-dom/client';
import { I18nProvider } from './i18n';
import { Editor } from './editor/Editor';
import { MarkdownEditor } from './editor/MarkdownEditor';
import { App } from './shell/App';
import { useAbsentAgent, useAbsentTerminal } from './shell/absentSections';
import { useInterimWorkspace } from './shell/interimWorkspace';
import type { FrameSections } from './shell/sections';

const sections: FrameSections = {
  useWorkspace: useInterimWorkspace,
  useAgent: useAbsentAgent,
  useTerminal: useAbsentTerminal,
  Editor,
  MarkdownEditor,
};

createRoot(document.getElementById('root')!).render(
  <I18nProvider>
    <App sections={sections} />
  </I18nProvider>,
);
