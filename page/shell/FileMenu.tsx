// The title bar's File menu: file operations and the language choice.
import { useCallback, useRef, useState } from 'react';
import { Check, ChevronDown, FileDown, FilePlus, FolderOpen, Languages, Save } from 'lucide-react';
import { LANGUAGES, useLang, useT } from '../i18n';
import { useDismiss } from '../shared/useDismiss';

interface Props {
  onNew(): void;
  onOpen(): void;
  onSave(): void;
  onSaveAs(): void;
}

export function FileMenu({ onNew, onOpen, onSave, onSaveAs }: Props) {
  const t = useT();
  const { lang, setLang } = useLang();
  const [open, setOpen] = useState(false);
  const wrapper = useRef<HTMLDivElement>(null);
  const close = useCallback(() => setOpen(false), []);
  useDismiss(open, wrapper, close);

  // The menu closes first; the action is started, not awaited.
  const choose = (action: () => void) => () => {
    setOpen(false);
    action();
  };

  const items = [
    { icon: FilePlus, text: t('titlebar.new'), shortcut: 'Ctrl+N', action: onNew },
    { icon: FolderOpen, text: t('titlebar.openEllipsis'), shortcut: 'Ctrl+O', action: onOpen },
    null,
    { icon: Save, text: t('common.save'), shortcut: 'Ctrl+S', action: onSave },
    { icon: FileDown, text: t('titlebar.saveAs'), shortcut: 'Ctrl+Shift+S', action: onSaveAs },
  ];

  return (
    <div className="titlebar__menu-wrap" ref={wrapper}>
      <button
        type="button"
        className={open ? 'btn btn--sm btn--active' : 'btn btn--sm'}
        title={t('titlebar.fileMenu')}
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
      >
        {t('titlebar.fileMenu')}
        <ChevronDown size={12} />
      </button>
      {open && (
        <div className="titlebar__menu" role="menu">
          {items.map((item, i) =>
            item === null ? (
              <div key={`sep${i}`} className="titlebar__menu-sep" />
            ) : (
              <button
                key={item.shortcut}
                type="button"
                className="titlebar__menu-item"
                role="menuitem"
                onClick={choose(item.action)}
              >
                <item.icon size={13} />
                <span>{item.text}</span>
                <span className="titlebar__menu-shortcut">{item.shortcut}</span>
              </button>
            ),
          )}
          <div className="titlebar__menu-sep" />
          <div className="titlebar__menu-label" role="presentation">
            <Languages size={13} />
            <span>{t('lang.menu')}</span>
          </div>
          {LANGUAGES.map((entry) => (
            <button
              key={entry.id}
              type="button"
              className="titlebar__menu-item titlebar__menu-item--lang"
              role="menuitemradio"
              aria-checked={entry.id === lang}
              onClick={choose(() => setLang(entry.id))}
            >
              <span className="titlebar__menu-lang-name">{entry.label}</span>
              {entry.id === lang && <Check size={13} className="titlebar__menu-check" />}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
