// Sections that place nothing, for a page built without the terminal or the
// agent integration: no menu, no panel, focus left alone.
import type { AgentSection, TerminalSection } from './sections';

const noop = () => {};

const NO_AGENT: AgentSection = { selectionText: null, popup: null, onWindowFocus: noop };

const NO_TERMINAL: TerminalSection = {
  started: false,
  visible: false,
  toggle: noop,
  controls: { start: noop, sendText: noop, sendPrompt: noop },
  titlebarMenu: null,
  panel: null,
  minbar: null,
  onWindowFocus: noop,
  hasFocus: () => false,
};

export const useAbsentAgent = (): AgentSection => NO_AGENT;
export const useAbsentTerminal = (): TerminalSection => NO_TERMINAL;
