// The emulator's right-click menu: Copy and Paste, in the page's menu look.
import { ClipboardPaste, Copy } from 'lucide-react';
import { useRef } from 'react';
import { createPortal } from 'react-dom';
import { useT } from '../i18n';
import { useInWindow } from '../shared/placeInWindow';
import { useDismiss } from '../shared/useDismiss';
import '../shared/menu.css';

export interface MenuPoint {
  x: number;
  y: number;
}

interface Props {
  at: MenuPoint;
  onClose(): void;
  onCopy(): void;
  onPaste(): void;
}

export function TerminalContextMenu({ at, onClose, onCopy, onPaste }: Props) {
  const t = useT();
  const box = useRef<HTMLDivElement | null>(null);
  useDismiss(true, box, onClose);
  useInWindow(box, () => ({ top: at.y, left: at.x, bottomAbove: at.y, rightBefore: at.x }));
  return createPortal(
    <div
      ref={box}
      className="ctx-menu"
      role="menu"
      style={{ position: 'fixed' }}
      // The emulator keeps the focus and its selection.
      onMouseDown={(e) => e.preventDefault()}
    >
      <button type="button" className="ctx-menu__item" role="menuitem" onClick={onCopy}>
        <Copy size={14} className="ctx-menu__icon" />
        <span>{t('terminal.copy')}</span>
      </button>
      <button type="button" className="ctx-menu__item" role="menuitem" onClick={onPaste}>
        <ClipboardPaste size={14} className="ctx-menu__icon" />
        <span>{t('terminal.paste')}</span>
      </button>
    </div>,
    document.body,
  );
}
