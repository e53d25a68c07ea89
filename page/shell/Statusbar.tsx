// The bottom bar: block count, an optional status text and the document path.
import { memo } from 'react';
import { useT } from '../i18n';
import { shownName } from '../shared/shownName';
import './statusbar.css';

interface Props {
  count: number;
  path: string | null;
  status?: string;
}

export const Statusbar = memo(function Statusbar({ count, path, status }: Props) {
  const t = useT();
  return (
    <footer className="statusbar">
      <span>{t('statusbar.blocks', { count })}</span>
      {status !== undefined && <span className="statusbar__status">{status}</span>}
      {/* Cut at its start: the file name at the end stays visible. */}
      <span className="statusbar__path">
        <bdi dir="ltr">{path === null ? t('statusbar.notSaved') : shownName(path)}</bdi>
      </span>
    </footer>
  );
});
