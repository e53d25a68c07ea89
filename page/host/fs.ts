// The file plug-in: reading, writing, testing, creating and removing files.
import { invoke } from './core';

export interface WriteFileOptions {
  append?: boolean;
  create?: boolean;
  createNew?: boolean;
  mode?: number;
}

export interface MkdirOptions {
  recursive?: boolean;
  mode?: number;
}

export interface RemoveOptions {
  recursive?: boolean;
}

export function readTextFile(path: string): Promise<string> {
  return invoke<string>('plugin:fs|read_text_file', { path });
}

export async function writeTextFile(path: string, data: string, options: WriteFileOptions = {}): Promise<void> {
  await invoke('plugin:fs|write_text_file', { path, data, options });
}

// The bytes travel as binary, never as a JSON array of numbers.
export async function writeFile(path: string, data: Uint8Array | ArrayBuffer, options: WriteFileOptions = {}): Promise<void> {
  await invoke('plugin:fs|write_file', { path, options }, data);
}

export function exists(path: string): Promise<boolean> {
  return invoke<boolean>('plugin:fs|exists', { path });
}

export async function mkdir(path: string, options: MkdirOptions = {}): Promise<void> {
  await invoke('plugin:fs|mkdir', { path, options });
}

export async function remove(path: string, options: RemoveOptions = {}): Promise<void> {
  await invoke('plugin:fs|remove', { path, options });
}
