// A page driven by WebDriver or playwright (the test harnesses, the real window
// under automation) shows the editor's store here, where the session probe reads
// it, and its runtime, where browser tests read the editor's state; an ordinary
// session exposes nothing.
import type { Block } from './block';
import type { EditorRuntime } from './runtime';

export interface AutomationStore {
  blocks: Block[];
}

declare global {
  interface Window {
    __oradelEditorStore?: AutomationStore;
    __oradelEditorRuntime?: EditorRuntime;
  }
}

export function exposeEditorStore(store: AutomationStore): void {
  if (typeof navigator !== 'undefined' && navigator.webdriver) window.__oradelEditorStore = store;
}

export function exposeEditorRuntime(rt: EditorRuntime): void {
  if (typeof navigator !== 'undefined' && navigator.webdriver) window.__oradelEditorRuntime = rt;
}
