// Runs the update flow: scheduled checks, the manual check, the install.
import { useCallback, useEffect, useReducer, useRef, useState } from 'react';
import { isHosted } from '../host/core';
import { useT } from '../i18n';
import { checkForUpdate, installUpdate } from './updateClient';
import {
  FIRST_UPDATE_CHECK_DELAY_MS,
  IDLE,
  UP_TO_DATE_NOTICE_MS,
  UPDATE_CHECK_INTERVAL_MS,
  updateReducer,
  type KnownUpdate,
} from './updateState';

export function useUpdateFlow() {
  const t = useT();
  const [state, dispatch] = useReducer(updateReducer, IDLE);
  const [knownUpdate, setKnownUpdate] = useState<KnownUpdate | null>(null);
  const [announceVisible, setAnnounceVisible] = useState(false);
  const alive = useRef(true);

  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  // Scheduled checks never touch the state; they only make an update known.
  useEffect(() => {
    if (!isHosted()) return;
    let mounted = true;
    const check = () => {
      checkForUpdate().then(
        (result) => {
          if (!mounted || !result.available) return;
          setKnownUpdate({ current: result.current, latest: result.latest, notes: result.notes ?? null });
          setAnnounceVisible(true);
        },
        () => {},
      );
    };
    const first = setTimeout(check, FIRST_UPDATE_CHECK_DELAY_MS);
    const hourly = setInterval(check, UPDATE_CHECK_INTERVAL_MS);
    return () => {
      mounted = false;
      clearTimeout(first);
      clearInterval(hourly);
    };
  }, []);

  useEffect(() => {
    if (state.kind !== 'uptodate') return;
    const timer = setTimeout(() => dispatch({ type: 'noticeOver' }), UP_TO_DATE_NOTICE_MS);
    return () => clearTimeout(timer);
  }, [state]);

  const checkNow = useCallback(() => {
    checkForUpdate().then(
      (result) => {
        if (!alive.current) return;
        if (!result.available) {
          dispatch({ type: 'upToDate', version: result.current ?? '' });
          return;
        }
        const update = { current: result.current, latest: result.latest, notes: result.notes ?? null };
        setKnownUpdate(update);
        setAnnounceVisible(false);
        dispatch({ type: 'found', update });
      },
      (error) => alive.current && dispatch({ type: 'failed', error }),
    );
  }, []);

  const openUpdate = useCallback(() => {
    setAnnounceVisible(false);
    const hosted = isHosted();
    dispatch({ type: 'button', known: knownUpdate, hosted, onlyInstalled: t('update.onlyInstalled') });
    if (!knownUpdate && hosted) checkNow();
  }, [knownUpdate, t, checkNow]);

  const runInstall = useCallback(() => {
    const version = state.kind === 'available' ? state.current : '';
    dispatch({ type: 'install' });
    installUpdate((progress) => alive.current && dispatch({ type: 'progress', progress })).then(
      // "installed" restarts the program; nothing more to show.
      (outcome) => {
        if (!alive.current) return;
        if (outcome === 'nothing') dispatch({ type: 'upToDate', version });
        else if (outcome === 'stayed') dispatch({ type: 'restartDeclined' });
      },
      (error) => alive.current && dispatch({ type: 'failed', error }),
    );
  }, [state]);

  const openAnnouncement = useCallback(() => {
    setAnnounceVisible(false);
    if (knownUpdate) dispatch({ type: 'announcement', known: knownUpdate });
  }, [knownUpdate]);

  return {
    state,
    knownUpdate,
    announceVisible,
    openUpdate,
    runInstall,
    openAnnouncement,
    hideAnnouncement: useCallback(() => setAnnounceVisible(false), []),
    cancel: useCallback(() => dispatch({ type: 'cancel' }), []),
    closeError: useCallback(() => dispatch({ type: 'closeError' }), []),
  };
}
