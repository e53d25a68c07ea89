// The window plug-in: what the page's title bar asks of its window.
import { invoke } from './core';

export async function toggleMaximize(): Promise<void> {
  await invoke('plugin:window|internal_toggle_maximize');
}
