// A page driven by WebDriver or playwright (the test harnesses, the real window
// under automation) shows the editor's store here, where the session probe reads
// it, its runtime, where browser tests read the editor's state, and the face
// each editable element shows (a block whose source reads as its rendered text
// looks the same on both) and the ends of the selection drawn across blocks; an
// ordinary session exposes nothing.
import type { Block } from './block';
import type { EditorRuntime } from './runtime';
import type { DocumentSource } from '../markdown/documentSource';

export interface AutomationStore {
  blocks: Block[];
  source?: DocumentSource | null;
}

declare global {
  interface Window {
    __oradelEditorStore?: AutomationStore;
    __oradelEditorRuntime?: EditorRuntime;
    __oradelEditorFace?: (el: Element) => string | undefined;
    __oradelCrossSelection?: () => {
      first: { blockId: string; offset: number };
      last: { blockId: string; offset: number };
    } | null;
  }
}

export function exposeEditorStore(store: AutomationStore): void {
  if (typeof navigator !== 'undefined' && navigator.webdriver) window.__oradelEditorStore = store;
}

export function exposeEditorRuntime(rt: EditorRuntime): void {
  if (typeof navigator !== 'undefined' && navigator.webdriver) window.__oradelEditorRuntime = rt;
}

export function exposeEditorFaces(face: (el: Element) => string | undefined): void {
  if (typeof navigator !== 'undefined' && navigator.webdriver) window.__oradelEditorFace = face;
}

export function exposeCrossSelection(ends: NonNullable<Window['__oradelCrossSelection']>): void {
  if (typeof navigator !== 'undefined' && navigator.webdriver) window.__oradelCrossSelection = ends;
}
