// The question asked when the edits of the open document could not be written
// before leaving it. Staying is the default button and what closing the
// dialog answers; only the explicit choice leaves the edits behind.
import { invoke } from '../host/core';

export interface LeaveQuestionTexts {
  message: string;
  title: string;
  stay: string;
  discard: string;
}

export async function askDiscardEdits(texts: LeaveQuestionTexts): Promise<boolean> {
  try {
    const answer = await invoke<string>('plugin:dialog|message', {
      message: texts.message,
      title: texts.title,
      kind: 'warning',
      buttons: { OkCancelCustom: [texts.stay, texts.discard] },
    });
    return answer === texts.discard;
  } catch (e) {
    console.error('[documentFile] question failed:', e);
    return false;
  }
}
