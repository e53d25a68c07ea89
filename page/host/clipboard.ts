// The clipboard plug-in: clipboard text for the terminal's copy and paste.
import { invoke } from './core';

export function readText(): Promise<string> {
  return invoke<string>('plugin:clipboard-manager|read_text');
}

export function writeText(text: string): Promise<null> {
  return invoke<null>('plugin:clipboard-manager|write_text', { text });
}
