// The process plug-in: restart (after an update is installed) and exit.
import { invoke } from './core';

/** False when the page's close question kept the program (the user chose to stay). */
export async function relaunch(): Promise<boolean> {
  return (await invoke<boolean | null>('plugin:process|restart')) !== false;
}

export async function exit(code = 0): Promise<void> {
  await invoke('plugin:process|exit', { code });
}
