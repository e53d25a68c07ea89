// The three prompts offered above a selection in the editor.
import { useRef } from 'react';
import { MessageSquare, Sparkles, WandSparkles, type LucideIcon } from 'lucide-react';
import { useT } from '../i18n';
import type { TranslationKey } from '../i18n';
import { useInWindow } from '../shell/placeInWindow';
import type { PromptKind } from './prompt';
import './agent.css';

const BUTTONS: { kind: PromptKind; icon: LucideIcon; text: TranslationKey; title: TranslationKey }[] = [
  { kind: 'raw', icon: Sparkles, text: 'app.toClaude', title: 'app.toClaudeTitle' },
  { kind: 'explain', icon: MessageSquare, text: 'app.explain', title: 'app.explainTitle' },
  { kind: 'rephrase', icon: WandSparkles, text: 'app.rephrase', title: 'app.rephraseTitle' },
];

export function SelectionPopup({ x, y, onPick }: { x: number; y: number; onPick(kind: PromptKind): void }) {
  const t = useT();
  const root = useRef<HTMLDivElement>(null);
  // Centred above the point (x, y).
  useInWindow(root, ({ width, height }) => ({ top: y - height, left: x - width / 2 }));
  return (
    <div
      ref={root}
      className="selection-popup"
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
