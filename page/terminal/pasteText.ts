// Everything pasted into the terminal goes through pasteFilter first: the
// user's own pastes (keys, the context menu, the text area's paste event) and
// the text the page types itself (prompts, selections).

// Control characters could end a bracketed paste early (ESC [ 2 0 1 ~), start
// a control sequence (ESC, or CSI as a C1 control) or act as keys (^C, ^D,
// DEL). Tabs and line breaks are the only ones a pasted text keeps.
const CONTROLS = /[\x00-\x08\x0b\x0c\x0e-\x1f\x7f-\x9f]/g;

export function pasteFilter(text: string): string {
  return text.replace(CONTROLS, '');
}

// Text the page types must never run as commands: a program that asked for
// bracketed paste gets it bracketed; any other (a plain /bin/sh) gets its line
// breaks as spaces, so nothing runs until the user presses Enter.
export function pasteSafeText(text: string, bracketed: boolean): string {
  const clean = pasteFilter(text);
  return bracketed ? clean : clean.replace(/\r\n|\r|\n/g, ' ');
}
