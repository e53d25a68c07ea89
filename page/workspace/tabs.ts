// The open tabs: what is stored, and the rules for inserting and closing.
import { isImagePath } from './paths';

export type TabKind = 'md' | 'image';

export interface OpenTab {
  path: string;
  kind: TabKind;
}

export interface TabsState {
  tabs: OpenTab[];
  activeIdx: number;
}

export const kindOf = (path: string): TabKind => (isImagePath(path) ? 'image' : 'md');

// Anything but a list of {path: text, kind: "md" | "image"} starts with no tabs.
export function parseStoredTabs(text: string | null): OpenTab[] {
  if (text === null) return [];
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return [];
  }
  if (!Array.isArray(value)) return [];
  const valid = value.every(
    (t) =>
      typeof t === 'object' &&
      t !== null &&
      typeof (t as OpenTab).path === 'string' &&
      ((t as OpenTab).kind === 'md' || (t as OpenTab).kind === 'image'),
  );
  return valid ? value.map((t: OpenTab) => ({ path: t.path, kind: t.kind })) : [];
}

// Missing or not a number gives 0; the leading digits count, as the frame reads numbers.
export function parseStoredIndex(text: string | null): number {
  if (text === null) return 0;
  const n = parseInt(text, 10);
  return Number.isNaN(n) ? 0 : n;
}

export function activeTab(state: TabsState): OpenTab | null {
  return state.activeIdx >= 0 && state.activeIdx < state.tabs.length ? state.tabs[state.activeIdx] : null;
}

export function findTab(tabs: OpenTab[], tab: OpenTab): number {
  return tabs.findIndex((t) => t.path === tab.path && t.kind === tab.kind);
}

// The tab becomes active: an existing one is selected, a new one goes right
// after the active tab (at the end when none is active).
export function showTab(state: TabsState, tab: OpenTab): TabsState {
  const at = findTab(state.tabs, tab);
  if (at >= 0) return at === state.activeIdx ? state : { ...state, activeIdx: at };
  const hasActive = activeTab(state) !== null;
  const index = hasActive ? state.activeIdx + 1 : state.tabs.length;
  const tabs = [...state.tabs.slice(0, index), tab, ...state.tabs.slice(index)];
  return { tabs, activeIdx: index };
}

export function closeTabAt(state: TabsState, i: number): TabsState {
  if (i < 0 || i >= state.tabs.length) return state;
  const tabs = state.tabs.filter((_, k) => k !== i);
  if (tabs.length === 0) return { tabs, activeIdx: -1 };
  let activeIdx = state.activeIdx;
  if (i === state.activeIdx) activeIdx = Math.min(i, tabs.length - 1);
  else if (i < state.activeIdx) activeIdx = state.activeIdx - 1;
  return { tabs, activeIdx };
}

// After a rename the document's tab names the new file.
export function renameTab(state: TabsState, oldPath: string, newPath: string): TabsState {
  const at = findTab(state.tabs, { path: oldPath, kind: 'md' });
  if (at < 0) return state;
  const taken = findTab(state.tabs, { path: newPath, kind: 'md' });
  if (taken >= 0) return closeTabAt({ ...state, activeIdx: taken }, at);
  const tabs = state.tabs.map((t, k) => (k === at ? { path: newPath, kind: 'md' as const } : t));
  return { tabs, activeIdx: at };
}
