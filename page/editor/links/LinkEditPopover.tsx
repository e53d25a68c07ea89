// The link popover: edits a link's text and address; Open and Delete act at once.
import { useEffect, useRef } from 'react';
import { Check, ExternalLink, Trash2 } from 'lucide-react';
import { useT } from '../../i18n';
import type { LinkPopoverState } from '../model/editorState';
import { useDismiss } from '../../shared/useDismiss';
import { useInWindow } from '../../shared/placeInWindow';
import '../images/images.css';

export interface LinkPopoverProps {
  state: LinkPopoverState;
  onChange: (patch: Partial<Pick<LinkPopoverState, 'text' | 'url'>>) => void;
  onSave: () => void;
  onOpen: () => void;
  onRemove: () => void;
  onClose: () => void;
}

export function LinkEditPopover({ state, onChange, onSave, onOpen, onRemove, onClose }: LinkPopoverProps) {
  const t = useT();
  const root = useRef<HTMLDivElement>(null);
  const urlInput = useRef<HTMLInputElement>(null);
  useDismiss(true, root, onClose);
  useInWindow(root, () => ({ top: state.top, left: state.left, bottomAbove: state.top, rightBefore: state.left }));
  // Once, when shown: later edits of the fields must keep the caret where it is.
  useEffect(() => {
    urlInput.current?.focus();
    urlInput.current?.select();
  }, []);
  const enterSaves = (e: React.KeyboardEvent) => {
    if (e.key === 'Enter') {
      e.preventDefault();
      onSave();
    }
  };
  return (
    <div ref={root} className="link-edit" role="dialog">
      <div className="link-edit__field">
        <label className="link-edit__label">{t('linkMenu.text')}</label>
        <input
          className="link-edit__input"
          value={state.text}
          onChange={(e) => onChange({ text: e.target.value })}
          onKeyDown={enterSaves}
        />
      </div>
      <div className="link-edit__field">
        <label className="link-edit__label">{t('linkMenu.url')}</label>
        <input
          ref={urlInput}
          className="link-edit__input"
          value={state.url}
          onChange={(e) => onChange({ url: e.target.value })}
          onKeyDown={enterSaves}
        />
      </div>
      <div className="link-edit__actions">
        <button type="button" className="link-edit__btn link-edit__btn--primary" onClick={onSave}>
          <Check size={14} />
          {t('common.save')}
        </button>
        <button type="button" className="link-edit__btn" title={t('common.openInBrowser')} onClick={onOpen}>
          <ExternalLink size={14} />
          {t('common.open')}
        </button>
        <button
          type="button"
          className="link-edit__btn link-edit__btn--danger"
          title={t('linkMenu.removeLinkTitle')}
          onClick={onRemove}
        >
          <Trash2 size={14} />
          {t('common.delete')}
        </button>
      </div>
    </div>
  );
}
