// The frame's agent section: reports the editor state to the endpoint,
// follows the selection, and offers prompts about it in a popup.
import { useCallback, useEffect, useRef, useState } from 'react';
import { commands } from '../host/commands';
import { isHosted } from '../host/core';
import { useT } from '../i18n';
import type { UseAgentSection } from '../shell/sections';
import { editorReport } from './editorReport';
import { buildPrompt, type PromptKind } from './prompt';
import { SelectionPopup } from './SelectionPopup';
import { installSelectionListeners, type AgentSelection, type SelectionPopupState } from './selectionListeners';
import { ReportEdits } from './reportEdits';
import { StateReporter } from './stateReporter';

export const useAgentSection: UseAgentSection = ({ store, file, terminal }) => {
  const t = useT();
  const [selection, setSelection] = useState<AgentSelection | null>(null);
  const [popup, setPopup] = useState<SelectionPopupState | null>(null);

  const latest = useRef({ blocks: store.blocks, source: store.source, path: file.path, folder: file.folder, selection });
  latest.current = { blocks: store.blocks, source: store.source, path: file.path, folder: file.folder, selection };

  const reporterRef = useRef<StateReporter<ReturnType<typeof editorReport>> | null>(null);
  if (reporterRef.current === null) {
    const edits = new ReportEdits((update) => commands.ideUpdateState(update));
    reporterRef.current = new StateReporter(
      (state) => edits.report(state),
      () => {
        const { blocks, source, path, folder, selection: s } = latest.current;
        return editorReport(blocks, path, folder, s, source);
      },
    );
  }
  const reporter = reporterRef.current;
  useEffect(() => () => reporter.dispose(), [reporter]);

  // Edits wait for a pause in typing; everything else is reported at once.
  const firstEdit = useRef(true);
  useEffect(() => {
    if (firstEdit.current) {
      firstEdit.current = false;
      return;
    }
    if (isHosted()) reporter.soon();
  }, [store.blocks, reporter]);
  useEffect(() => {
    if (isHosted()) reporter.now();
  }, [file.path, file.folder, selection, reporter]);

  useEffect(
    () =>
      installSelectionListeners({
        blocks: () => latest.current.blocks,
        select: (s, p) => {
          setSelection(s);
          setPopup(p);
        },
        hidePopup: () => setPopup(null),
        clearSelection: () => setSelection(null),
      }),
    [],
  );

  const popupRef = useRef(popup);
  popupRef.current = popup;
  const sendPrompt = useCallback(
    (kind: PromptKind) => {
      const shown = popupRef.current;
      const prompt = buildPrompt(kind, shown && { path: latest.current.path, blockType: shown.blockType, text: shown.text }, t);
      setPopup(null);
      document.getSelection()?.removeAllRanges();
      // The terminal takes the keyboard, so Enter then goes to the agent.
      terminal.sendPrompt(prompt);
    },
    [t, terminal],
  );

  const onWindowFocus = useCallback(() => {
    if (isHosted()) reporter.now();
  }, [reporter]);

  return {
    selectionText: selection?.text ?? null,
    popup: popup ? <SelectionPopup x={popup.x} y={popup.y} below={popup.below} onPick={sendPrompt} /> : null,
    onWindowFocus,
  };
};
