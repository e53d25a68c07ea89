// The row of open tabs above the document.
import { FileText, Image, X } from 'lucide-react';
import { memo, useEffect, useLayoutEffect, useRef } from 'react';
import { useT } from '../i18n';
import { displayName } from '../shared/paths';
import type { OpenTab } from './tabs';
import './workspace.css';
import { shownName } from '../shared/shownName';

export interface TabbarProps {
  tabs: OpenTab[];
  activeIdx: number;
  onSelect(index: number): void;
  onClose(index: number): void;
  /** The document whose file is no longer on disk. */
  gonePath?: string | null;
}

// Lines and pages of a wheel turned into pixels.
const WHEEL_UNIT = [1, 16, 400];

export const Tabbar = memo(function Tabbar({ tabs, activeIdx, onSelect, onClose, gonePath = null }: TabbarProps) {
  const t = useT();
  const bar = useRef<HTMLDivElement | null>(null);
  const shown = tabs.length > 0;

  // The bar has no scroll bar to drag (it would lie over the tabs' lower part): the wheel scrolls it sideways.
  useEffect(() => {
    const el = bar.current;
    if (!el) return;
    const wheel = (e: WheelEvent) => {
      if (e.deltaY === 0 || Math.abs(e.deltaX) > Math.abs(e.deltaY) || el.scrollWidth <= el.clientWidth) return;
      e.preventDefault();
      el.scrollLeft += e.deltaY * (WHEEL_UNIT[e.deltaMode] ?? 1);
    };
    el.addEventListener('wheel', wheel, { passive: false });
    return () => el.removeEventListener('wheel', wheel);
  }, [shown]);

  useLayoutEffect(() => {
    const el = bar.current;
    const tab = el?.children[activeIdx] as HTMLElement | undefined;
    if (!el || !tab) return;
    const left = tab.offsetLeft;
    const right = left + tab.offsetWidth;
    if (left < el.scrollLeft) el.scrollLeft = left;
    else if (right > el.scrollLeft + el.clientWidth) el.scrollLeft = right - el.clientWidth;
  }, [activeIdx, tabs]);

  if (!shown) return null;
  return (
    <div className="tabbar" role="tablist" ref={bar}>
      {tabs.map((tab, i) => {
        const active = i === activeIdx;
        const Icon = tab.kind === 'image' ? Image : FileText;
        const gone = tab.kind === 'md' && tab.path === gonePath;
        return (
          <div
            key={tab.path + ':' + tab.kind}
            className={'tabbar__tab' + (active ? ' tabbar__tab--active' : '') + (gone ? ' tabbar__tab--gone' : '')}
            role="tab"
            aria-selected={active}
            title={shownName(tab.path)}
            onClick={() => onSelect(i)}
            onMouseDown={(e) => {
              if (e.button === 1) {
                e.preventDefault();
                onClose(i);
              }
            }}
          >
            <Icon size={13} className="tabbar__icon" />
            <span className="tabbar__title" dir="auto">
              {shownName(displayName(tab.path))}
            </span>
            {gone && <span className="tabbar__gone">{t('file.goneMark')}</span>}
            <button
              type="button"
              className="tabbar__close"
              title={t('tabbar.closeTab')}
              aria-label={t('common.close')}
              onClick={(e) => {
                e.stopPropagation();
                onClose(i);
              }}
            >
              <X size={12} />
            </button>
          </div>
        );
      })}
    </div>
  );
});
