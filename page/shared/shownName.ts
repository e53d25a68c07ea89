// File names as the user sees them. A bidirectional control inside a name
// reorders what follows it ("x\u202Egnp.md" reads as "xdm.png"), so each is
// shown as a visible mark; the elements showing names also isolate them
// (dir="auto") from the text around them.
const BIDI_CONTROLS = /[\u061C\u200E\u200F\u202A-\u202E\u2066-\u2069]/g;

export function shownName(name: string): string {
  return name.replace(BIDI_CONTROLS, (c) => `<U+${c.charCodeAt(0).toString(16).toUpperCase().padStart(4, '0')}>`);
}
