import { describe, expect, it } from 'vitest';
import { progressReporter } from './updateClient';
import { errorText, IDLE, percentOf, updateReducer, type UpdateEvent, type UpdateState } from './updateState';

const known = { current: '1.0.0', latest: '1.1.0', notes: 'fixes' };
const available: UpdateState = { kind: 'available', ...known };
const button = (k: typeof known | null, hosted = true): UpdateEvent => ({
  type: 'button',
  known: k,
  hosted,
  onlyInstalled: 'only installed',
});

describe('update state: event -> state', () => {
  it.each<[string, UpdateState, UpdateEvent, UpdateState]>([
    ['button with a known update', IDLE, button(known), available],
    ['button after up to date, update known', { kind: 'uptodate', version: '1' }, button(known), available],
    ['button on an error, update known', { kind: 'error', message: 'x' }, button(known), available],
    ['button outside the host', IDLE, button(null, false), { kind: 'error', message: 'only installed' }],
    ['button inside the host', IDLE, button(null), { kind: 'checking' }],
    ['button again while checking', { kind: 'checking' }, button(known), { kind: 'checking' }],
    ['button while downloading', { kind: 'downloading', progress: 0.4 }, button(null), { kind: 'downloading', progress: 0.4 }],
    ['no update', { kind: 'checking' }, { type: 'upToDate', version: '1.0.0' }, { kind: 'uptodate', version: '1.0.0' }],
    ['update found', { kind: 'checking' }, { type: 'found', update: known }, available],
    ['check fails', { kind: 'checking' }, { type: 'failed', error: 'offline' }, { kind: 'error', message: 'offline' }],
    ['install', available, { type: 'install' }, { kind: 'downloading', progress: 0 }],
    ['cancel', available, { type: 'cancel' }, IDLE],
    [
      'progress',
      { kind: 'downloading', progress: 0 },
      { type: 'progress', progress: 0.3 },
      { kind: 'downloading', progress: 0.3 },
    ],
    [
      'install fails',
      { kind: 'downloading', progress: 0.6 },
      { type: 'failed', error: new Error('bad signature') },
      { kind: 'error', message: 'bad signature' },
    ],
    // The repeated check inside the install found nothing: not stuck at 0 %.
    [
      'nothing installed',
      { kind: 'downloading', progress: 0 },
      { type: 'upToDate', version: '1.0.0' },
      { kind: 'uptodate', version: '1.0.0' },
    ],
    ['restart declined at the close question', { kind: 'downloading', progress: 1 }, { type: 'restartDeclined' }, IDLE],
    ['error closed', { kind: 'error', message: 'x' }, { type: 'closeError' }, IDLE],
    ['notice over', { kind: 'uptodate', version: '1' }, { type: 'noticeOver' }, IDLE],
    ['notice over after the state moved on', { kind: 'checking' }, { type: 'noticeOver' }, { kind: 'checking' }],
    [
      'late progress after a failure',
      { kind: 'error', message: 'x' },
      { type: 'progress', progress: 1 },
      { kind: 'error', message: 'x' },
    ],
    ['announcement clicked', IDLE, { type: 'announcement', known }, available],
    ['late check result after cancel', IDLE, { type: 'found', update: known }, IDLE],
  ])('%s', (_name, from, event, to) => expect(updateReducer(from, event)).toEqual(to));
});

describe('error text', () => {
  it.each<[string, unknown, string]>([
    ['a bare text', 'status 404 Not Found', 'status 404 Not Found'],
    ['an Error', new Error('boom'), 'boom'],
    ['a number', 42, '42'],
    ['exactly 200', 'a'.repeat(200), 'a'.repeat(200)],
    ['longer than 200', 'b'.repeat(150) + 'c'.repeat(100), 'b'.repeat(150) + 'c'.repeat(50)],
    // Characters, not UTF-16 halves: an emoji is never cut in two.
    ['astral characters', '😀'.repeat(201), '😀'.repeat(200)],
  ])('%s', (_name, error, text) => expect(errorText(error)).toBe(text));
});

describe('progress', () => {
  it.each([
    [0, 0],
    [0.004, 0],
    [0.005, 1],
    [0.125, 13],
    [0.3, 30],
    [0.999, 100],
    [1, 100],
  ])('%d shows %i %%', (p, percent) => expect(percentOf(p)).toBe(percent));

  const run = (events: Parameters<ReturnType<typeof progressReporter>>[0][]) => {
    const seen: number[] = [];
    const report = progressReporter((p) => seen.push(percentOf(p)));
    events.forEach(report);
    return seen;
  };
  const started = (contentLength: number | null) => ({ event: 'Started', data: { contentLength } });
  const chunk = (chunkLength: number) => ({ event: 'Progress', data: { chunkLength } });
  const finished = { event: 'Finished' };

  it.each<[string, Parameters<typeof run>[0], number[]]>([
    [
      '1000 bytes in chunks',
      [started(1000), chunk(300), chunk(300), chunk(300), chunk(100), finished],
      [0, 30, 60, 90, 100, 100],
    ],
    ['no total length', [started(null), chunk(300), chunk(700), finished], [0, 100]],
    ['more bytes than the total', [started(100), chunk(80), chunk(80), finished], [0, 80, 100, 100]],
  ])('%s', (_name, events, percents) => expect(run(events)).toEqual(percents));
});
