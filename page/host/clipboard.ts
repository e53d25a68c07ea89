// The clipboard plug-in: clipboard text for the terminal's paste.
import { invoke } from './core';

export function readText(): Promise<string> {
  return invoke<string>('plugin:clipboard-manager|read_text');
}
