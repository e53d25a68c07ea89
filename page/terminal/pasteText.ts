// Text that the page itself types into the terminal (prompts, selections)
// must never run as commands: it goes in as a paste. A program that asked for
// bracketed paste gets it bracketed; any other (a plain /bin/sh) gets its
// line breaks as spaces, so nothing runs until the user presses Enter.

// Control characters could end the bracket early (ESC [ 2 0 1 ~) or act as
// keys; tabs and line breaks are the only ones a pasted text keeps.
const CONTROLS = /[\x00-\x08\x0b\x0c\x0e-\x1f\x7f]/g;

export function pasteSafeText(text: string, bracketed: boolean): string {
  const clean = text.replace(CONTROLS, '');
  return bracketed ? clean : clean.replace(/\r\n|\r|\n/g, ' ');
}
