// The session probe as one script that defines window.__sessionProbe, for
// injection into the harness page or the shipped page in the real window.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { bundlePageExports } from '../../bundlePage.mjs';

let cached = null;

export async function probeScript() {
  if (cached) return cached;
  const dir = mkdtempSync(join(tmpdir(), 'oradel-probe-'));
  try {
    const file = await bundlePageExports(
      { 'editor/testing/sessionProbe.ts': ['snapshot', 'pointAt', 'centreOf', 'pressPointOf', 'storeMarkdown', 'storeDocument', 'readAndWritten', 'shownLine'] },
      dir,
      { name: 'probe.js', platform: 'browser', format: 'iife', globalName: '__sessionProbe' },
    );
    cached = readFileSync(file, 'utf8');
    return cached;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}
