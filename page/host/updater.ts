// The updater plug-in: asks the update endpoint for a newer version, then
// downloads, verifies and installs it with progress reports.
import { invoke, listen } from './core';

export const PROGRESS_EVENT = 'updater:progress';

export type DownloadEvent =
  | { event: 'Started'; data: { contentLength: number | null } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished' };

interface ProgressPayload {
  channel: unknown;
  event: DownloadEvent['event'];
  data?: Record<string, unknown>;
}

interface UpdateMetadata {
  rid: number;
  currentVersion: string;
  version: string;
  date: string | null;
  body: string | null;
  rawJson: Record<string, unknown>;
}

// How long the last progress event may trail the install's answer (events
// and answers travel separately).
const FINISH_GRACE_MS = 2000;

let nextChannel = 1;

export class Update {
  readonly rid: number;
  readonly currentVersion: string;
  readonly version: string;
  readonly date: string | null;
  readonly body: string | null;
  readonly rawJson: Record<string, unknown>;

  constructor(meta: UpdateMetadata) {
    this.rid = meta.rid;
    this.currentVersion = meta.currentVersion;
    this.version = meta.version;
    this.date = meta.date;
    this.body = meta.body;
    this.rawJson = meta.rawJson;
  }

  async downloadAndInstall(onEvent?: (event: DownloadEvent) => void): Promise<void> {
    const channel = `${Date.now().toString(36)}-${nextChannel++}`;
    let finished = false;
    let onFinished: () => void = () => {};
    const finishedSeen = new Promise<void>((resolve) => (onFinished = resolve));
    const unlisten = await listen<ProgressPayload>(PROGRESS_EVENT, ({ payload }) => {
      if (payload.channel !== channel) return;
      const event = { event: payload.event, data: payload.data } as DownloadEvent;
      if (payload.event === 'Finished') {
        finished = true;
        onFinished();
        onEvent?.({ event: 'Finished' });
        return;
      }
      onEvent?.(event);
    });
    try {
      await invoke('plugin:updater|download_and_install', { rid: this.rid, onEvent: channel });
      if (!finished) {
        await Promise.race([finishedSeen, new Promise((resolve) => setTimeout(resolve, FINISH_GRACE_MS))]);
      }
    } finally {
      unlisten();
    }
  }
}

// null when no newer version is offered.
export async function check(): Promise<Update | null> {
  const meta = await invoke<UpdateMetadata | null>('plugin:updater|check', {});
  return meta ? new Update(meta) : null;
}
