// A page driven by WebDriver or playwright (the test harnesses, the real window
// under automation) shows the editor's store here, where the session probe reads
// it; an ordinary session exposes nothing.
import type { Block } from './block';

export interface AutomationStore {
  blocks: Block[];
}

declare global {
  interface Window {
    __oradelEditorStore?: AutomationStore;
  }
}

export function exposeEditorStore(store: AutomationStore): void {
  if (typeof navigator !== 'undefined' && navigator.webdriver) window.__oradelEditorStore = store;
}
