// The three prompts offered above a selection in the editor.
import { MessageSquare, Sparkles, WandSparkles, type LucideIcon } from 'lucide-react';
import { useT } from '../i18n';
import type { TranslationKey } from '../i18n';
import type { PromptKind } from './prompt';
import './agent.css';

const BUTTONS: { kind: PromptKind; icon: LucideIcon; text: TranslationKey; title: TranslationKey }[] = [
  { kind: 'raw', icon: Sparkles, text: 'app.toClaude', title: 'app.toClaudeTitle' },
  { kind: 'explain', icon: MessageSquare, text: 'app.explain', title: 'app.explainTitle' },
  { kind: 'rephrase', icon: WandSparkles, text: 'app.rephrase', title: 'app.rephraseTitle' },
];

export function SelectionPopup({ x, y, onPick }: { x: number; y: number; onPick(kind: PromptKind): void }) {
  const t = useT();
  return (
    <div
      className="selection-popup"
      style={{ left: `${x}px`, top: `${y}px` }}
      // Keeps the focus and the document selection where they are.
      onMouseDown={(e) => e.preventDefault()}
    >
      {BUTTONS.map(({ kind, icon: Icon, text, title }) => (
        <button type="button" key={kind} className="selection-popup__btn" title={t(title)} onClick={() => onPick(kind)}>
          <Icon size={13} />
          <span>{t(text)}</span>
        </button>
      ))}
    </div>
  );
}
