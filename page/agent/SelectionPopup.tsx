// The three prompts offered above a selection in the editor.
import { useRef } from 'react';
import { MessageSquare, Sparkles, WandSparkles, type LucideIcon } from 'lucide-react';
import { useT } from '../i18n';
import type { TranslationKey } from '../i18n';
import { useInWindow } from '../shared/placeInWindow';
import type { PromptKind } from './prompt';
import './agent.css';

const BUTTONS: { kind: PromptKind; icon: LucideIcon; text: TranslationKey; title: TranslationKey }[] = [
  { kind: 'raw', icon: Sparkles, text: 'app.toClaude', title: 'app.toClaudeTitle' },
  { kind: 'explain', icon: MessageSquare, text: 'app.explain', title: 'app.explainTitle' },
  { kind: 'rephrase', icon: WandSparkles, text: 'app.rephrase', title: 'app.rephraseTitle' },
];

// The top of the part of the window that shows the document: the scroller's
// top, below the bars that stick to it.
function documentTop(): number {
  const inner = document.querySelector('.editor__inner');
  for (let p = inner?.parentElement; p; p = p.parentElement) {
    const y = getComputedStyle(p).overflowY;
    if (y !== 'auto' && y !== 'scroll') continue;
    let top = Math.max(p.getBoundingClientRect().top, 0);
    for (const child of p.children) {
      if (getComputedStyle(child).position === 'sticky') top = Math.max(top, child.getBoundingClientRect().bottom);
    }
    return top;
  }
  return 0;
}

interface Props {
  x: number;
  y: number;
  below: number;
  onPick(kind: PromptKind): void;
}

export function SelectionPopup({ x, y, below, onPick }: Props) {
  const t = useT();
  const root = useRef<HTMLDivElement>(null);
  // Centred above the point (x, y); below the selection when that would cover the tab bar.
  useInWindow(root, ({ width, height }) => ({ top: y - height >= documentTop() ? y - height : below, left: x - width / 2 }));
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
