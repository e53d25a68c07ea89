// The row of open tabs above the document.
import { FileText, Image, X } from 'lucide-react';
import { memo } from 'react';
import { useT } from '../i18n';
import { displayName } from './paths';
import type { OpenTab } from './tabs';
import './workspace.css';

export interface TabbarProps {
  tabs: OpenTab[];
  activeIdx: number;
  onSelect(index: number): void;
  onClose(index: number): void;
}

export const Tabbar = memo(function Tabbar({ tabs, activeIdx, onSelect, onClose }: TabbarProps) {
  const t = useT();
  if (tabs.length === 0) return null;
  return (
    <div className="tabbar" role="tablist">
      {tabs.map((tab, i) => {
        const active = i === activeIdx;
        const Icon = tab.kind === 'image' ? Image : FileText;
        return (
          <div
            key={tab.path + ':' + tab.kind}
            className={active ? 'tabbar__tab tabbar__tab--active' : 'tabbar__tab'}
            role="tab"
            aria-selected={active}
            title={tab.path}
            onClick={() => onSelect(i)}
            onMouseDown={(e) => {
              if (e.button === 1) {
                e.preventDefault();
                onClose(i);
              }
            }}
          >
            <Icon size={13} className="tabbar__icon" />
            <span className="tabbar__title">{displayName(tab.path)}</span>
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
