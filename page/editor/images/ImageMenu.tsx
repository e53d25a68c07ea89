// The image menu: copy the image, its address or its markdown, open it, delete it.
import { useRef } from 'react';
import { Copy, ExternalLink, FileCode, Link2, Trash2 } from 'lucide-react';
import { useT } from '../../i18n';
import type { ImageMenuState } from '../model/editorState';
import type { EditorRuntime } from '../model/runtime';
import { imageMenuActions } from './imageMenuActions';
import { useDismiss } from '../../shared/useDismiss';
import { useInWindow } from '../../shared/placeInWindow';
import '../../shared/menu.css';
import './images.css';

export interface ImageMenuViewProps {
  state: ImageMenuState;
  onClose(): void;
  onCopyImage(): void;
  onCopyUrl(): void;
  onCopyMarkdown(): void;
  onOpen(): void;
  onRemove(): void;
}

export function ImageMenuView({ state, onClose, onCopyImage, onCopyUrl, onCopyMarkdown, onOpen, onRemove }: ImageMenuViewProps) {
  const t = useT();
  const root = useRef<HTMLDivElement>(null);
  useDismiss(true, root, onClose);
  useInWindow(root, () => ({ top: state.top, left: state.left, bottomAbove: state.top, rightBefore: state.left }));
  const item = (cls: string, icon: React.ReactNode, label: string, action: () => void) => (
    <button type="button" role="menuitem" className={`ctx-menu__item${cls}`} onClick={action}>
      <span className="ctx-menu__icon">{icon}</span>
      {label}
    </button>
  );
  return (
    <div ref={root} className="ctx-menu" role="menu">
      {item('', <Copy size={14} />, t('imageMenu.copyImage'), onCopyImage)}
      {item('', <Link2 size={14} />, t('imageMenu.copyUrl'), onCopyUrl)}
      {item('', <FileCode size={14} />, t('imageMenu.copyMarkdown'), onCopyMarkdown)}
      <div className="ctx-menu__sep" />
      {item('', <ExternalLink size={14} />, t('common.openInBrowser'), onOpen)}
      <div className="ctx-menu__sep" />
      {item(' ctx-menu__item--danger', <Trash2 size={14} />, t('common.delete'), onRemove)}
    </div>
  );
}

export interface ImageMenuProps {
  state: ImageMenuState;
  rt: EditorRuntime;
  onClose: () => void;
}

export function ImageMenu({ state, rt, onClose }: ImageMenuProps) {
  return <ImageMenuView state={state} {...imageMenuActions(rt, state, onClose)} />;
}
