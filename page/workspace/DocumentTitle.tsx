// The document's name as an editable title; committing renames the file.
import { memo, useEffect, useRef, useState } from 'react';
import { useT } from '../i18n';
import { titleFromPath as pathTitle } from './paths';
import { shownName } from '../shared/shownName';
import './workspace.css';

export interface DocumentTitleProps {
  path: string | null;
  /** The file is no longer on disk. */
  gone?: boolean;
  onRename(name: string): Promise<boolean>;
}

// The field shows the name as the sidebar and the tabs do.
const titleFromPath = (path: string | null) => shownName(pathTitle(path));

export const DocumentTitle = memo(function DocumentTitle({ path, onRename, gone = false }: DocumentTitleProps) {
  const t = useT();
  const [value, setValue] = useState(() => titleFromPath(path));
  const skipCommit = useRef(false);
  useEffect(() => setValue(titleFromPath(path)), [path]);

  const commit = async () => {
    if (skipCommit.current) {
      skipCommit.current = false;
      return;
    }
    const name = value.trim();
    const current = titleFromPath(path);
    if (!path) return;
    if (!name || name === current) {
      setValue(current);
      return;
    }
    let ok = false;
    try {
      ok = await onRename(name);
    } catch (e) {
      console.error('[documentTitle] rename failed:', e);
    }
    // On success the new path brings its own title.
    if (!ok) setValue(current);
  };

  return (
    <>
      <input
        className={gone ? 'document-title document-title--gone' : 'document-title'}
        dir="auto"
        spellCheck={false}
        value={value}
        disabled={!path}
        placeholder={path ? t('titlebar.untitled') : t('docTitle.saveToName')}
        onChange={(e) => setValue(e.target.value)}
        onBlur={() => void commit()}
        onKeyDown={(e) => {
          if (e.key === 'Enter') {
            e.preventDefault();
            e.currentTarget.blur();
          } else if (e.key === 'Escape') {
            e.preventDefault();
            setValue(titleFromPath(path));
            skipCommit.current = true;
            e.currentTarget.blur();
          }
        }}
      />
      {gone && <div className="document-title__gone">{t('file.goneMark')}</div>}
    </>
  );
});
