// The question asked when the file changed outside while the edits of the
// document could not be written. Enter answers "save mine as", closing the dialog
// keeps the edits; only the explicit choice takes the file's text.
import { invoke } from '../host/core';
import type { OutsideChangeAnswer } from './documentFile';

export interface OutsideChangeTexts {
  message: string;
  title: string;
  saveAs: string;
  load: string;
  keep: string;
}

export async function askOutsideChange(texts: OutsideChangeTexts): Promise<OutsideChangeAnswer> {
  try {
    const answer = await invoke<string>('plugin:dialog|message', {
      message: texts.message,
      title: texts.title,
      kind: 'warning',
      // The last, keeping the edits, is what Enter, Escape and closing the dialog answer.
      buttons: { YesNoCancelCustom: [texts.saveAs, texts.load, texts.keep] },
    });
    if (answer === texts.saveAs) return 'saveAs';
    if (answer === texts.load) return 'load';
  } catch (e) {
    console.error('[documentFile] question failed:', e);
  }
  return 'keep';
}
