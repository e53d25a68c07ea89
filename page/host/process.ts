// The process plug-in: restart (after an update is installed) and exit.
import { invoke } from './core';

export async function relaunch(): Promise<void> {
  await invoke('plugin:process|restart');
}

export async function exit(code = 0): Promise<void> {
  await invoke('plugin:process|exit', { code });
}
