// The workspace folder's listing: breadcrumb with drives, "..", entries,
// a context menu and image dragging. It only reads; changes go through props.
import {
  ArrowUp,
  Copy,
  FilePlus,
  FileText,
  Folder,
  FolderOpen,
  HardDrive,
  House,
  Image,
  ImagePlus,
  PanelLeftClose,
  RefreshCw,
} from 'lucide-react';
import { memo, useCallback, useEffect, useRef, useState, type DragEvent, type MouseEvent } from 'react';
import { createPortal } from 'react-dom';
import { commands, type FileEntry } from '../host/commands';
import { isHosted } from '../host/core';
import { useT } from '../i18n';
import { useDismiss } from '../shared/useDismiss';
import { useInWindow } from '../shared/placeInWindow';
import { copyText } from '../editor/images/clipboard';
import { displayName } from '../shared/paths';
import '../shared/menu.css';
import './sidebar.css';
import { shownName } from '../shared/shownName';

export const SIDEBAR_IMAGE_TYPE = 'application/x-sidebar-image';

export interface SidebarProps {
  folder: string | null;
  currentFile: string | null;
  refreshKey: number;
  onOpenFile(path: string): void;
  onChangeFolder(path: string): void;
  onPickFolder(): void;
  onNewFile?(): void;
  onInsertImage?(path: string): void;
  onClose(): void;
}

interface MenuState {
  path: string;
  isImage: boolean;
  top: number;
  left: number;
}

const DRIVE = /^[A-Za-z]:$/;

export function splitPath(folder: string): { sep: string; parts: string[] } {
  return { sep: folder.includes('\\') ? '\\' : '/', parts: folder.split(/[\\/]/).filter((p) => p.length > 0) };
}

export function crumbPath(parts: string[], i: number, sep: string, hasDrive: boolean): string {
  const upTo = parts.slice(0, i + 1);
  if (hasDrive) return upTo[0] + sep + upTo.slice(1).join(sep);
  return sep + upTo.join(sep);
}

export function Sidebar(props: SidebarProps) {
  const { folder, currentFile, refreshKey, onOpenFile, onChangeFolder, onPickFolder, onNewFile, onInsertImage, onClose } = props;
  const t = useT();
  const [entries, setEntries] = useState<FileEntry[]>([]);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [listed, setListed] = useState(false);
  const [drives, setDrives] = useState<string[]>([]);
  const [drivesOpen, setDrivesOpen] = useState(false);
  const [menu, setMenu] = useState<MenuState | null>(null);
  const [toast, setToast] = useState<string | null>(null);
  const folderRef = useRef(folder);
  folderRef.current = folder;

  const loadListing = useCallback(() => {
    if (!folder || !isHosted()) {
      setEntries([]);
      setListed(!!folder);
      return;
    }
    const asked = folder;
    setLoading(true);
    setError(null);
    commands.listMdFiles(asked).then(
      (list) => {
        if (folderRef.current !== asked) return;
        setEntries(list);
        setListed(true);
        setLoading(false);
      },
      (e) => {
        if (folderRef.current !== asked) return;
        setError(String(e));
        setLoading(false);
      },
    );
  }, [folder]);

  useEffect(() => {
    loadListing();
  }, [loadListing, refreshKey]);

  // The drive menu: asked afresh at each opening; a late answer after closing is dropped.
  const drivesOpenRef = useRef(false);
  const toggleDrives = () => {
    const open = !drivesOpen;
    setDrivesOpen(open);
    drivesOpenRef.current = open;
    if (!open || !isHosted()) return;
    commands.listDrives().then(
      (list) => {
        if (drivesOpenRef.current) setDrives(list);
      },
      (e) => console.error('[sidebar] list_drives failed:', e),
    );
  };
  const drivesWrap = useRef<HTMLSpanElement | null>(null);
  useDismiss(drivesOpen, drivesWrap, () => {
    setDrivesOpen(false);
    drivesOpenRef.current = false;
  });

  const chooseDrive = (drive: string) => {
    setDrivesOpen(false);
    drivesOpenRef.current = false;
    onChangeFolder(drive);
  };

  const goUp = () => {
    if (!folder || !isHosted()) return;
    commands.parentDir(folder).then(
      (parent) => {
        if (parent) onChangeFolder(parent);
      },
      (e) => console.error('[sidebar] parent_dir failed:', e),
    );
  };

  const goHome = () => {
    if (!isHosted()) return;
    commands.getDefaultCwd().then(onChangeFolder, (e) => console.error('[sidebar] get_default_cwd failed:', e));
  };

  const toastTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => void (toastTimer.current && clearTimeout(toastTimer.current)), []);
  const copyPath = async (p: string) => {
    const ok = await copyText(p);
    setToast(t(ok ? 'sidebar.pathCopied' : 'sidebar.copyFailed'));
    if (toastTimer.current) clearTimeout(toastTimer.current);
    toastTimer.current = setTimeout(() => setToast(null), ok ? 1500 : 2200);
  };

  const openMenu = useCallback((e: MouseEvent, entry: FileEntry) => {
    e.preventDefault();
    setMenu({ path: entry.path, isImage: entry.is_image, top: e.clientY, left: e.clientX });
  }, []);

  let message: { text: string; error?: boolean } | null = null;
  if (!folder) message = { text: t('sidebar.emptyNoFolder') };
  else if (loading) message = { text: t('sidebar.loading') };
  else if (error !== null) message = { text: error, error: true };
  else if (listed && entries.length === 0) message = { text: t('sidebar.emptyFolder') };

  return (
    <aside className="sidebar">
      <div className="sidebar__header">
        <span className="sidebar__title">{folder ? displayName(folder) : t('sidebar.files')}</span>
        <div className="sidebar__actions">
          {onNewFile && (
            <button type="button" className="sidebar__btn" title={t('sidebar.newFile')} onClick={onNewFile}>
              <FilePlus size={13} />
            </button>
          )}
          <button type="button" className="sidebar__btn" title={t('sidebar.goHome')} onClick={goHome}>
            <House size={13} />
          </button>
          <button type="button" className="sidebar__btn" title={t('sidebar.pickFolder')} onClick={onPickFolder}>
            <FolderOpen size={13} />
          </button>
          <button type="button" className="sidebar__btn" title={t('common.refresh')} onClick={loadListing}>
            <RefreshCw size={13} />
          </button>
          <button type="button" className="sidebar__btn" title={t('sidebar.hide')} onClick={onClose}>
            <PanelLeftClose size={13} />
          </button>
        </div>
      </div>
      {folder && (
        <Breadcrumb
          folder={folder}
          drives={drives}
          drivesOpen={drivesOpen}
          drivesWrap={drivesWrap}
          onToggleDrives={toggleDrives}
          onChooseDrive={chooseDrive}
          onChangeFolder={onChangeFolder}
          changeDriveLabel={t('sidebar.changeDrive')}
        />
      )}
      {folder && (
        <button type="button" className="sidebar__updir" title={t('sidebar.parentFolder')} onClick={goUp}>
          <ArrowUp size={13} />
          <span>..</span>
        </button>
      )}
      <div className="sidebar__list">
        {message && (
          <div className={message.error ? 'sidebar__empty sidebar__empty--error' : 'sidebar__empty'}>{message.text}</div>
        )}
        {entries.map((entry) => (
          <EntryRow
            key={entry.path}
            entry={entry}
            active={!entry.is_dir && !entry.is_image && entry.path === currentFile}
            imageHint={t('sidebar.imageHint')}
            onOpenFile={onOpenFile}
            onChangeFolder={onChangeFolder}
            onMenu={openMenu}
          />
        ))}
      </div>
      {menu && (
        <ContextMenu
          menu={menu}
          onClose={() => setMenu(null)}
          onInsert={onInsertImage}
          onCopy={copyPath}
          insertLabel={t('sidebar.insertIntoDoc')}
          copyLabel={t('sidebar.copyPath')}
        />
      )}
      {toast && (
        <div className="sidebar__toast" role="status">
          {toast}
        </div>
      )}
    </aside>
  );
}

interface EntryRowProps {
  entry: FileEntry;
  active: boolean;
  imageHint: string;
  onOpenFile(path: string): void;
  onChangeFolder(path: string): void;
  onMenu(e: MouseEvent, entry: FileEntry): void;
}

const EntryRow = memo(function EntryRow({ entry, active, imageHint, onOpenFile, onChangeFolder, onMenu }: EntryRowProps) {
  const onContextMenu = (e: MouseEvent) => onMenu(e, entry);
  if (entry.is_dir) {
    return (
      <button
        type="button"
        className="sidebar__item"
        title={shownName(entry.path)}
        onClick={() => onChangeFolder(entry.path)}
        onContextMenu={onContextMenu}
      >
        <Folder size={14} className="sidebar__icon sidebar__icon--dir" />
        <span className="sidebar__name" dir="auto">
          {shownName(entry.name)}
        </span>
      </button>
    );
  }
  if (entry.is_image) {
    const onDragStart = (e: DragEvent) => {
      e.dataTransfer.setData(SIDEBAR_IMAGE_TYPE, entry.path);
      e.dataTransfer.setData('text/plain', entry.path);
      e.dataTransfer.effectAllowed = 'copy';
    };
    return (
      <button
        type="button"
        className="sidebar__item sidebar__item--image"
        title={imageHint}
        draggable
        onDragStart={onDragStart}
        onClick={() => onOpenFile(entry.path)}
        onContextMenu={onContextMenu}
      >
        <Image size={14} className="sidebar__icon sidebar__icon--image" />
        <span className="sidebar__name" dir="auto">
          {shownName(entry.name)}
        </span>
      </button>
    );
  }
  return (
    <button
      type="button"
      className={active ? 'sidebar__item sidebar__item--active' : 'sidebar__item'}
      title={shownName(entry.path)}
      draggable={false}
      onClick={() => onOpenFile(entry.path)}
      onContextMenu={onContextMenu}
    >
      <FileText size={14} className="sidebar__icon" />
      <span className="sidebar__name" dir="auto">
        {shownName(entry.name)}
      </span>
    </button>
  );
});

interface BreadcrumbProps {
  folder: string;
  drives: string[];
  drivesOpen: boolean;
  drivesWrap: React.RefObject<HTMLSpanElement | null>;
  onToggleDrives(): void;
  onChooseDrive(drive: string): void;
  onChangeFolder(path: string): void;
  changeDriveLabel: string;
}

function Breadcrumb(props: BreadcrumbProps) {
  const { folder, drives, drivesOpen, drivesWrap, onToggleDrives, onChooseDrive, onChangeFolder, changeDriveLabel } = props;
  const { sep, parts } = splitPath(folder);
  const hasDrive = parts.length > 0 && DRIVE.test(parts[0]);
  const last = parts.length - 1;
  return (
    <div className="sidebar__breadcrumb" title={shownName(folder)}>
      {parts.map((part, i) => {
        if (i === 0 && hasDrive) {
          return (
            <span key={i} className="sidebar__crumb-wrap sidebar__drives-wrap" ref={drivesWrap}>
              <button
                type="button"
                className={'sidebar__crumb sidebar__crumb--drive' + (i === last ? ' sidebar__crumb--current' : '')}
                title={changeDriveLabel}
                onClick={onToggleDrives}
              >
                {part + ' ▾'}
              </button>
              {drivesOpen && drives.length > 0 && (
                <div className="sidebar__drives-menu" role="menu">
                  {drives.map((d) => (
                    <button
                      key={d}
                      type="button"
                      className="sidebar__drive-item"
                      role="menuitem"
                      onClick={() => onChooseDrive(d)}
                    >
                      <HardDrive size={13} />
                      <span>{d}</span>
                    </button>
                  ))}
                </div>
              )}
            </span>
          );
        }
        const path = crumbPath(parts, i, sep, hasDrive);
        return (
          <span key={i} className="sidebar__crumb-wrap">
            {i > 0 && <span className="sidebar__crumb-sep">{sep}</span>}
            <button
              type="button"
              className={'sidebar__crumb' + (i === last ? ' sidebar__crumb--current' : '')}
              title={shownName(path)}
              dir="auto"
              disabled={i === last}
              onClick={() => onChangeFolder(path)}
            >
              {shownName(part)}
            </button>
          </span>
        );
      })}
    </div>
  );
}

interface ContextMenuProps {
  menu: MenuState;
  onClose(): void;
  onInsert?(path: string): void;
  onCopy(path: string): void;
  insertLabel: string;
  copyLabel: string;
}

function ContextMenu({ menu, onClose, onInsert, onCopy, insertLabel, copyLabel }: ContextMenuProps) {
  const box = useRef<HTMLDivElement | null>(null);
  useDismiss(true, box, onClose);
  useInWindow(box, () => ({ top: menu.top, left: menu.left, bottomAbove: menu.top, rightBefore: menu.left }));
  return createPortal(
    <div ref={box} className="ctx-menu" role="menu" style={{ position: 'fixed' }}>
      {menu.isImage && onInsert && (
        <button
          type="button"
          className="ctx-menu__item"
          role="menuitem"
          onClick={() => {
            onClose();
            onInsert(menu.path);
          }}
        >
          <ImagePlus size={14} className="ctx-menu__icon" />
          <span>{insertLabel}</span>
        </button>
      )}
      <button
        type="button"
        className="ctx-menu__item"
        role="menuitem"
        onClick={() => {
          onClose();
          onCopy(menu.path);
        }}
      >
        <Copy size={14} className="ctx-menu__icon" />
        <span>{copyLabel}</span>
      </button>
    </div>,
    document.body,
  );
}
