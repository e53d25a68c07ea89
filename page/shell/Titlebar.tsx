// The top row: document name, File menu, update button and the frame's extras.
import { memo, type ReactNode } from 'react';
import { FileText } from 'lucide-react';
import { useT } from '../i18n';
import { DRAG_REGION_ATTR } from './dragRegion';
import { FileMenu } from './FileMenu';
import { displayName } from '../shared/paths';
import { UpdateControl } from './UpdateControl';
import './titlebar.css';
import { shownName } from '../shared/shownName';

interface Props {
  path: string | null;
  onNew(): void;
  onOpen(): void;
  onSave(): void;
  onSaveAs(): void;
  leftExtras?: ReactNode;
  rightExtras?: ReactNode;
}

const dragRegion = { [DRAG_REGION_ATTR]: '' };

// The frame renders again on every key; the bar only when its props change.
export const Titlebar = memo(function Titlebar({ path, onNew, onOpen, onSave, onSaveAs, leftExtras, rightExtras }: Props) {
  const t = useT();
  const name = shownName(path ? displayName(path) : t('titlebar.untitled'));
  return (
    <header className="titlebar" {...dragRegion}>
      <div className="titlebar__left" {...dragRegion}>
        {leftExtras}
        <div className="titlebar__title" {...dragRegion}>
          <FileText size={13} />
          <span className="titlebar__name" dir="auto" title={path === null ? undefined : shownName(path)}>
            {name}
          </span>
        </div>
      </div>
      <div className="titlebar__actions">
        <FileMenu onNew={onNew} onOpen={onOpen} onSave={onSave} onSaveAs={onSaveAs} />
        <UpdateControl />
        {rightExtras}
      </div>
    </header>
  );
});
