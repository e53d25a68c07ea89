// The dialog plug-in: open and save dialogs and message boxes, modal to the window.
import { invoke } from './core';

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  title?: string;
  defaultPath?: string;
  multiple?: boolean;
  directory?: boolean;
  canCreateDirectories?: boolean;
  filters?: DialogFilter[];
}

export interface SaveDialogOptions {
  title?: string;
  defaultPath?: string;
  canCreateDirectories?: boolean;
  filters?: DialogFilter[];
}

export type MessageKind = 'info' | 'warning' | 'error';

export interface MessageOptions {
  title?: string;
  kind?: MessageKind;
  okLabel?: string;
}

export interface ConfirmOptions {
  title?: string;
  kind?: MessageKind;
  okLabel?: string;
  cancelLabel?: string;
}

// null when cancelled; an array of paths with `multiple`.
export function open(options: OpenDialogOptions = {}): Promise<string | string[] | null> {
  return invoke<string | string[] | null>('plugin:dialog|open', { options });
}

export function save(options: SaveDialogOptions = {}): Promise<string | null> {
  return invoke<string | null>('plugin:dialog|save', { options });
}

export async function message(text: string, options: MessageOptions = {}): Promise<void> {
  await invoke('plugin:dialog|message', {
    message: text,
    title: options.title,
    kind: options.kind,
    buttons: options.okLabel === undefined ? 'Ok' : { OkCustom: options.okLabel },
  });
}

async function twoButtons(text: string, options: ConfirmOptions, plain: 'YesNo' | 'OkCancel'): Promise<boolean> {
  const custom = options.okLabel !== undefined || options.cancelLabel !== undefined;
  const yes = options.okLabel ?? (plain === 'YesNo' ? 'Yes' : 'Ok');
  const no = options.cancelLabel ?? (plain === 'YesNo' ? 'No' : 'Cancel');
  const answer = await invoke<string>('plugin:dialog|message', {
    message: text,
    title: options.title,
    kind: options.kind,
    buttons: custom ? { OkCancelCustom: [yes, no] } : plain,
  });
  return custom ? answer === yes : answer === (plain === 'YesNo' ? 'Yes' : 'Ok');
}

// A question with two answers: true for yes.
export function ask(text: string, options: ConfirmOptions = {}): Promise<boolean> {
  return twoButtons(text, options, 'YesNo');
}

export function confirm(text: string, options: ConfirmOptions = {}): Promise<boolean> {
  return twoButtons(text, options, 'OkCancel');
}
