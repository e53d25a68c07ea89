// Debian's Chromium for the page tests: headless, its own home, its networking off.
import { join } from 'node:path';
import { chromium } from 'playwright-core';

const ARGS = ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--disable-quic'];

/** Starts Chromium with `home` as its home and data folders. */
export function launchChromium(home) {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ARGS,
    env: { ...process.env, HOME: home, XDG_CONFIG_HOME: join(home, '.config'), XDG_CACHE_HOME: join(home, '.cache'), XDG_DATA_HOME: join(home, '.local/share') },
  });
}
