// The questions asked before leaving a document whose text would otherwise
// be lost. Staying is the last button, which makes it the default and what
// closing the dialog answers; only an explicit choice leaves text behind.
import { invoke } from '../host/core';

export interface LeaveQuestionTexts {
  message: string;
  title: string;
  stay: string;
  discard: string;
}

export interface UntitledQuestionTexts extends LeaveQuestionTexts {
  save: string;
}

/** save: through the save dialog first; stay: do not leave. */
export type UntitledAnswer = 'save' | 'discard' | 'stay';

async function ask(texts: LeaveQuestionTexts, buttons: Record<string, string[]>): Promise<string | null> {
  try {
    return await invoke<string>('plugin:dialog|message', {
      message: texts.message,
      title: texts.title,
      kind: 'warning',
      buttons,
    });
  } catch (e) {
    console.error('[documentFile] question failed:', e);
    return null;
  }
}

export async function askDiscardEdits(texts: LeaveQuestionTexts): Promise<boolean> {
  return (await ask(texts, { OkCancelCustom: [texts.discard, texts.stay] })) === texts.discard;
}

export async function askSaveUntitled(texts: UntitledQuestionTexts): Promise<UntitledAnswer> {
  const answer = await ask(texts, { YesNoCancelCustom: [texts.save, texts.discard, texts.stay] });
  if (answer === texts.save) return 'save';
  if (answer === texts.discard) return 'discard';
  return 'stay';
}
