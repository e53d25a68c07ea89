// The title bar's update state, one at a time, and the events that move it.
export const FIRST_UPDATE_CHECK_DELAY_MS = 2500;
export const UPDATE_CHECK_INTERVAL_MS = 3_600_000;
export const UP_TO_DATE_NOTICE_MS = 3000;
export const UPDATE_ERROR_MAX_LENGTH = 200;

export interface KnownUpdate {
  current: string;
  latest: string;
  notes: string | null;
}

export type UpdateState =
  | { kind: 'idle' }
  | { kind: 'checking' }
  | { kind: 'uptodate'; version: string }
  | ({ kind: 'available' } & KnownUpdate)
  | { kind: 'downloading'; progress: number }
  | { kind: 'error'; message: string };

export type UpdateEvent =
  /** The update button (not clickable while checking or downloading). */
  | { type: 'button'; known: KnownUpdate | null; hosted: boolean; onlyInstalled: string }
  | { type: 'upToDate'; version: string }
  | { type: 'found'; update: KnownUpdate }
  | { type: 'failed'; error: unknown }
  | { type: 'install' }
  | { type: 'progress'; progress: number }
  | { type: 'cancel' }
  /** The user chose to stay at the restart's close question. */
  | { type: 'restartDeclined' }
  | { type: 'closeError' }
  | { type: 'noticeOver' }
  | { type: 'announcement'; known: KnownUpdate };

export const IDLE: UpdateState = { kind: 'idle' };

/** The failure's text, cut to its first 200 characters. */
export function errorText(error: unknown): string {
  const text = typeof error === 'string' ? error : error instanceof Error ? error.message : String(error);
  return Array.from(text).slice(0, UPDATE_ERROR_MAX_LENGTH).join('');
}

/** The button's percentage, halves rounded up. */
export function percentOf(progress: number): number {
  return Math.floor(progress * 100 + 0.5);
}

export function updateReducer(state: UpdateState, event: UpdateEvent): UpdateState {
  switch (event.type) {
    case 'button':
      if (state.kind === 'checking' || state.kind === 'downloading' || state.kind === 'available') return state;
      if (event.known) return { kind: 'available', ...event.known };
      if (!event.hosted) return { kind: 'error', message: event.onlyInstalled };
      return { kind: 'checking' };
    case 'upToDate':
      // Also ends a download whose repeated check found nothing to install.
      return state.kind === 'checking' || state.kind === 'downloading' ? { kind: 'uptodate', version: event.version } : state;
    case 'found':
      return state.kind === 'checking' ? { kind: 'available', ...event.update } : state;
    case 'failed':
      return state.kind === 'checking' || state.kind === 'downloading'
        ? { kind: 'error', message: errorText(event.error) }
        : state;
    case 'install':
      return state.kind === 'available' ? { kind: 'downloading', progress: 0 } : state;
    case 'progress':
      return state.kind === 'downloading' ? { kind: 'downloading', progress: event.progress } : state;
    case 'cancel':
      return state.kind === 'available' ? IDLE : state;
    case 'restartDeclined':
      return state.kind === 'downloading' ? IDLE : state;
    case 'closeError':
      return state.kind === 'error' ? IDLE : state;
    case 'noticeOver':
      return state.kind === 'uptodate' ? IDLE : state;
    case 'announcement':
      return state.kind === 'idle' ? { kind: 'available', ...event.known } : state;
  }
}
