// File names as the user sees them. A bidirectional control inside a name
// reorders what follows it ("x\u202Egnp.md" reads as "xdm.png"), and other
// controls (ESC, BEL, DEL, C1, line breaks) hide, move or split what follows,
// so each is shown as a visible mark; the elements showing names also isolate
// them (dir="auto") from the text around them.
const HIDDEN_CONTROLS = /[\u0000-\u001F\u007F-\u009F\u061C\u200E\u200F\u2028\u2029\u202A-\u202E\u2066-\u2069]/g;

export function shownName(name: string): string {
  return name.replace(HIDDEN_CONTROLS, (c) => `<U+${c.charCodeAt(0).toString(16).toUpperCase().padStart(4, '0')}>`);
}
