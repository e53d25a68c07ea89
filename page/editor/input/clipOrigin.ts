// The text the editor last put on the clipboard, and whether it was taken from
// source shown as written (a block showing its source, a code block). Pasted
// back into a block showing its source, such text goes in as it is; a slice of
// a rendered face joins the markup around the caret, as it was cut from it.
let last: { text: string; asWritten: boolean } | null = null;

export function rememberClip(text: string, asWritten: boolean): void {
  last = { text, asWritten };
}

/** Whether `text` is what the editor last put on the clipboard from source shown as written. */
export function isWrittenClip(text: string): boolean {
  return last !== null && last.asWritten && last.text === text;
}
