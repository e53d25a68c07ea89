// The page's only road to the updater, app and process plug-ins.
import { isHosted } from '../host/core';
import { loadApp, loadProcess, loadUpdater } from '../host/plugins';

export type UpdateCheckResult =
  { available: false; current?: string } | { available: true; current: string; latest: string; notes: string | null };

export async function checkForUpdate(): Promise<UpdateCheckResult> {
  if (!isHosted()) return { available: false };
  const [app, updater] = await Promise.all([loadApp(), loadUpdater()]);
  const current = await app.getVersion();
  const update = await updater.check();
  if (!update) return { available: false, current };
  return { available: true, current, latest: update.version, notes: update.body ?? null };
}

/** Progress from the download's events: 0 at the start, received / total, 1 at the finish. */
export function progressReporter(report: (progress: number) => void) {
  let received = 0;
  let total = 0;
  return (event: { event: string; data?: { contentLength?: number | null; chunkLength?: number } }) => {
    if (event.event === 'Started') {
      total = event.data?.contentLength ?? 0;
      report(0);
    } else if (event.event === 'Progress') {
      received += event.data?.chunkLength ?? 0;
      if (total > 0) report(Math.min(1, received / total));
    } else if (event.event === 'Finished') {
      report(1);
    }
  };
}

/**
 * Downloads, verifies and installs the update, then restarts the program.
 * Answers "nothing" when the repeated check no longer finds an update (or
 * outside the host), and "stayed" when the restart's close question kept the
 * program (the update then runs from the next start), so the caller can leave
 * the downloading state.
 */
export async function installUpdate(onProgress?: (progress: number) => void): Promise<'installed' | 'nothing' | 'stayed'> {
  if (!isHosted()) return 'nothing';
  const updater = await loadUpdater();
  const update = await updater.check();
  if (!update) return 'nothing';
  await update.downloadAndInstall(progressReporter((p) => onProgress?.(p)));
  const process = await loadProcess();
  return (await process.relaunch()) ? 'installed' : 'stayed';
}
