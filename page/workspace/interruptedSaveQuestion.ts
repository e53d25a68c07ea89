// The question asked when a file opens whose last save in place was cut off:
// the text that save was writing is kept aside. Closing the dialog decides
// nothing, so the copy stays and is offered again at the next open.
import { invoke } from '../host/core';
import type { RecoveryAnswer } from './documentFile';

export interface InterruptedSaveTexts {
  message: string;
  title: string;
  restore: string;
  discard: string;
}

export async function askRestoreInterrupted(texts: InterruptedSaveTexts): Promise<RecoveryAnswer> {
  try {
    const answer = await invoke<string>('plugin:dialog|message', {
      message: texts.message,
      title: texts.title,
      kind: 'warning',
      buttons: { OkCancelCustom: [texts.restore, texts.discard] },
    });
    if (answer === texts.restore) return 'restore';
    if (answer === texts.discard) return 'discard';
  } catch (e) {
    console.error('[documentFile] question failed:', e);
  }
  return 'later';
}
