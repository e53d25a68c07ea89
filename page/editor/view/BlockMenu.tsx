// The block menu: the current type, "Turn into" with its submenu of block types,
// and (from the grip) the delete item.
import { useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { ChevronRight, Replace, Trash2 } from 'lucide-react';
import type { BlockType } from '../model/block';
import { useT } from '../../i18n';
import { useInWindow, type Placement } from '../../shared/placeInWindow';
import { useDismiss } from '../../shared/useDismiss';
import { BLOCK_TYPES, blockLabelKey } from './blockTypes';

export interface BlockMenuProps {
  onSelect: (type: BlockType) => void;
  onClose: () => void;
  onDelete?: () => void;
  /** Fixed in the window there (kept inside it); without it the style sheet places the menu. */
  positionAbsolute?: Placement;
  currentType?: BlockType;
}

export function BlockMenu({ onSelect, onClose, onDelete, positionAbsolute, currentType }: BlockMenuProps) {
  const t = useT();
  const [submenu, setSubmenu] = useState<Placement | null>(null);
  const menuRef = useRef<HTMLDivElement>(null);
  const itemRef = useRef<HTMLDivElement>(null);
  const subRef = useRef<HTMLDivElement>(null);
  // Escape closes the submenu first.
  useDismiss(true, [menuRef, subRef], onClose, submenu ? () => setSubmenu(null) : undefined);

  const openSubmenu = () => {
    // On either side it covers the menu's padding, so the pointer goes from the item straight into it.
    const rect = itemRef.current?.getBoundingClientRect();
    if (rect) setSubmenu({ top: rect.top - 6, left: rect.right + 2, rightBefore: rect.left - 2 });
  };
  const within = (el: HTMLElement | null, node: EventTarget | null) => !!el && node instanceof Node && el.contains(node);

  const current = BLOCK_TYPES.find((e) => e.type === currentType);
  // A table's cells have no place in another type: the + menu adds a block below it instead.
  const canTurnInto = currentType !== 'table';
  useInWindow(menuRef, positionAbsolute ? () => positionAbsolute : null);
  useInWindow(subRef, submenu ? () => submenu : null);

  return (
    <div className="block-menu" role="menu" ref={menuRef} style={positionAbsolute ? { position: 'fixed' } : undefined}>
      {current && (
        <>
          <div className="block-menu__current" role="presentation">
            <current.icon size={16} className="block-menu__icon" />
            <span className="block-menu__label">{t(blockLabelKey(current.type))}</span>
          </div>
          <div className="block-menu__sep" />
        </>
      )}
      {canTurnInto && (
        <div
          ref={itemRef}
          className="block-menu__item block-menu__item--has-submenu"
          role="menuitem"
          aria-haspopup="menu"
          aria-expanded={submenu !== null}
          onPointerEnter={openSubmenu}
          onPointerLeave={(e) => {
            if (!within(subRef.current, e.relatedTarget)) setSubmenu(null);
          }}
        >
          <Replace size={16} className="block-menu__icon" />
          <span className="block-menu__label">{t('blockMenu.turnInto')}</span>
          <ChevronRight size={14} className="block-menu__submenu-arrow" />
        </div>
      )}
      {onDelete && (
        <>
          {canTurnInto && <div className="block-menu__sep" />}
          <button
            type="button"
            className="block-menu__item block-menu__item--danger"
            role="menuitem"
            onClick={() => {
              onDelete();
              onClose();
            }}
          >
            <Trash2 size={16} className="block-menu__icon" />
            <span className="block-menu__label">{t('blockMenu.deleteBlock')}</span>
          </button>
        </>
      )}
      {submenu &&
        createPortal(
          <div
            ref={subRef}
            className="block-menu block-menu--submenu"
            role="menu"
            style={{ position: 'fixed' }}
            onPointerLeave={(e) => {
              if (!within(itemRef.current, e.relatedTarget) && !within(menuRef.current, e.relatedTarget)) setSubmenu(null);
            }}
          >
            <div className="block-menu__header">{t('blockMenu.blockType')}</div>
            {BLOCK_TYPES.map((entry) => (
              <button
                key={entry.type}
                type="button"
                className="block-menu__item"
                role="menuitem"
                data-type={entry.type}
                onClick={() => {
                  onSelect(entry.type);
                  onClose();
                }}
              >
                <entry.icon size={16} className="block-menu__icon" />
                <span className="block-menu__label">{t(blockLabelKey(entry.type))}</span>
                {entry.hint !== '' && <span className="block-menu__hint">{entry.hint}</span>}
              </button>
            ))}
          </div>,
          document.body,
        )}
    </div>
  );
}
