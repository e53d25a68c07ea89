// The update button, its dialog and its toasts.
import { createPortal } from 'react-dom';
import { RefreshCw } from 'lucide-react';
import { useT } from '../i18n';
import { percentOf } from './updateState';
import { useUpdateFlow } from './useUpdateFlow';
import './update.css';

type Flow = ReturnType<typeof useUpdateFlow>;

export function UpdateControl() {
  const t = useT();
  const flow = useUpdateFlow();
  const { state, knownUpdate } = flow;
  const busy = state.kind === 'checking' || state.kind === 'downloading';

  const label =
    state.kind === 'checking'
      ? t('update.checking')
      : state.kind === 'downloading'
        ? t('update.downloading', { percent: percentOf(state.progress) })
        : t('update.button');

  return (
    <>
      <button
        type="button"
        className={knownUpdate ? 'btn btn--sm btn--update' : 'btn btn--sm'}
        disabled={busy}
        title={knownUpdate ? t('update.availableTooltip', { version: knownUpdate.latest }) : t('update.checkTooltip')}
        onClick={flow.openUpdate}
      >
        <RefreshCw size={13} className={state.kind === 'checking' ? 'spin' : undefined} />
        {label}
        {knownUpdate && state.kind === 'idle' && <span className="btn-badge" aria-hidden="true" />}
      </button>
      {/* Outside the title bar, so a double press on them is not the window's. */}
      {createPortal(<UpdateOverlay flow={flow} />, document.body)}
    </>
  );
}

function UpdateOverlay({ flow }: { flow: Flow }) {
  const t = useT();
  const { state, knownUpdate } = flow;
  switch (state.kind) {
    case 'available':
      return (
        <div className="update-dialog" role="dialog">
          <div className="update-dialog__inner">
            <div className="update-dialog__title">
              {t('update.dialogTitle', { version: state.latest })}
              {state.current !== '' && (
                <span className="update-dialog__current"> {t('update.current', { version: state.current })}</span>
              )}
            </div>
            {state.notes && <pre className="update-dialog__notes">{state.notes}</pre>}
            <div className="update-dialog__actions">
              <button type="button" className="btn btn--primary" onClick={flow.runInstall}>
                {t('update.installRestart')}
              </button>
              <button type="button" className="btn" onClick={flow.cancel}>
                {t('common.cancel')}
              </button>
            </div>
          </div>
        </div>
      );
    case 'uptodate':
      return <div className="update-toast">{t('update.upToDate', { version: state.version })}</div>;
    case 'error':
      return (
        <div className="update-toast update-toast--error">
          <span>{state.message}</span>
          <button type="button" className="update-toast__close" onClick={flow.closeError}>
            ×
          </button>
        </div>
      );
    case 'idle':
      if (!flow.announceVisible || !knownUpdate) return null;
      return (
        <div className="update-toast update-toast--update">
          <button type="button" className="update-toast__main" onClick={flow.openAnnouncement}>
            {t('update.announce', { version: knownUpdate.latest })}
          </button>
          <button type="button" className="update-toast__close" title={t('update.hide')} onClick={flow.hideAnnouncement}>
            ×
          </button>
        </div>
      );
    default:
      return null;
  }
}
