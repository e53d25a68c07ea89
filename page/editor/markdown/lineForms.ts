// The one-line forms of the markdown reader, shared with the writer so that it
// can tell when a block's text would read back as another block.
// A "blank" is exactly what JavaScript's \s and trim() treat as white space.

export type LineForm =
  | { kind: 'divider' }
  | { kind: 'heading'; level: number; rest: string }
  | { kind: 'todo'; checked: boolean; rest: string }
  | { kind: 'ul'; rest: string }
  | { kind: 'ol'; rest: string }
  | { kind: 'callout'; middle: string }
  | { kind: 'quoteMark'; rest: string }
  | { kind: 'paragraph' };

const LINE_BREAKS = /[\r\u2028\u2029]/;

/** A blank: what JavaScript's \s and trim() take. */
export function isBlank(c: number): boolean {
  if (c > 32 && c < 0xa0) return false;
  return (
    c === 32 ||
    (c >= 9 && c <= 13) ||
    c === 0xa0 ||
    c === 0x1680 ||
    (c >= 0x2000 && c <= 0x200a) ||
    c === 0x2028 ||
    c === 0x2029 ||
    c === 0x202f ||
    c === 0x205f ||
    c === 0x3000 ||
    c === 0xfeff
  );
}

function isLineBreak(c: number): boolean {
  return c === 13 || c === 0x2028 || c === 0x2029;
}

// A marker's blanks and the rest after them, as the patterns "\s+(.+)$" take
// them: as many blanks as leave a rest of at least one character, which on
// `oneLine` holds no CR, LS or PS. The blanks start at `at`; null when there is no rest.
function restAfterBlanks(text: string, at: number, oneLine: boolean): string | null {
  let end = at;
  while (end < text.length && isBlank(text.charCodeAt(end))) end++;
  if (end === at) return null;
  if (end < text.length) {
    if (oneLine) for (let k = end; k < text.length; k++) if (isLineBreak(text.charCodeAt(k))) return null;
    return text.slice(end);
  }
  // Blanks up to the end: the last of them is the rest, one blank left before it.
  if (end - at < 2 || (oneLine && isLineBreak(text.charCodeAt(end - 1)))) return null;
  return text.slice(end - 1);
}

// The characters a form's marker can start with: "#", "-", "*", "+", "_", "<", ">" and the digits.
const MARKER_START = new Uint8Array(128);
for (const c of '#-*+_<>0123456789') MARKER_START[c.charCodeAt(0)] = 1;

// The forms without parts are shared: the reader asks for one per line.
const DIVIDER: LineForm = { kind: 'divider' };
const PARAGRAPH: LineForm = { kind: 'paragraph' };

/**
 * Classifies a trimmed, non-empty line by the reader's one-line rules: "#" to
 * "######", "- [ ]" or "* [x]", "*" or "+", "1." each followed by blanks and
 * text, an aside element on one line, and ">".
 */
export function lineForm(text: string): LineForm {
  const c = text.charCodeAt(0);
  if (!MARKER_START[c]) return PARAGRAPH;
  if (text === '---' || text === '***' || text === '___') return DIVIDER;
  if (c === 35) {
    let level = 1;
    while (level < text.length && text.charCodeAt(level) === 35) level++;
    const rest = level <= 6 ? restAfterBlanks(text, level, true) : null;
    if (rest !== null) return { kind: 'heading', level, rest };
  }
  if ((c === 45 || c === 42) && isBlank(text.charCodeAt(1)) && text.charCodeAt(2) === 91 && text.charCodeAt(4) === 93) {
    const mark = text.charCodeAt(3);
    const rest = mark === 32 || mark === 120 || mark === 88 ? restAfterBlanks(text, 5, true) : null;
    if (rest !== null) return { kind: 'todo', checked: mark !== 32, rest };
  }
  if (c === 42 || c === 43) {
    const rest = restAfterBlanks(text, 1, false);
    if (rest !== null) return { kind: 'ul', rest };
  }
  if (c >= 48 && c <= 57) {
    let digits = 1;
    while (digits < text.length && isDigit(text.charCodeAt(digits))) digits++;
    const rest = text.charCodeAt(digits) === 46 ? restAfterBlanks(text, digits + 1, false) : null;
    if (rest !== null) return { kind: 'ol', rest };
  }
  if (text.length >= 15 && text.startsWith('<aside>') && text.endsWith('</aside>')) {
    const middle = text.slice(7, -8);
    if (!LINE_BREAKS.test(middle)) return { kind: 'callout', middle };
  }
  if (c === 62) return { kind: 'quoteMark', rest: text.slice(isBlank(text.charCodeAt(1)) ? 2 : 1) };
  return PARAGRAPH;
}

function isDigit(c: number): boolean {
  return c >= 48 && c <= 57;
}

export function isTableLine(line: string): boolean {
  const t = line.trim();
  return t.length >= 2 && t.startsWith('|') && t.endsWith('|');
}

export function splitTableRow(line: string): string[] {
  let t = line.trim();
  if (t.startsWith('|')) t = t.slice(1);
  if (t.endsWith('|')) t = t.slice(0, -1);
  const cells: string[] = [];
  // The cell so far is `cell` and the text from `from`: an escaped pipe ends a run.
  let cell = '';
  let from = 0;
  for (let i = 0; i < t.length; i++) {
    const c = t.charCodeAt(i);
    if (c === 92 && t.charCodeAt(i + 1) === 124) {
      cell += t.slice(from, i) + '|';
      i++;
      from = i + 1;
    } else if (c === 124) {
      cells.push((cell + t.slice(from, i)).trim());
      cell = '';
      from = i + 1;
    }
  }
  cells.push((cell + t.slice(from)).trim());
  return cells;
}

export function isTableSeparator(line: string): boolean {
  return isTableLine(line) && splitTableRow(line).every((cell) => /^:?-{3,}:?$/.test(cell));
}

export function parseAlignments(line: string): ('left' | 'center' | 'right')[] {
  return splitTableRow(line).map((cell) => {
    const starts = cell.startsWith(':');
    const ends = cell.endsWith(':');
    if (starts && ends) return 'center';
    if (ends) return 'right';
    return 'left';
  });
}

export interface Fence {
  length: number;
  info: string;
}

/** A code fence opener: three or more backticks and an info string without backticks. */
export function fenceOpener(text: string): Fence | null {
  let length = 0;
  while (length < text.length && text.charCodeAt(length) === 96) length++;
  if (length < 3 || text.indexOf('`', length) >= 0) return null;
  return { length, info: text.slice(length).trim() };
}

export function closesFence(line: string, fence: Fence): boolean {
  return line.trim() === '`'.repeat(fence.length);
}

/** The indent level: spaces count 1, tabs 4, in whole levels of four. */
export function indentLevel(line: string): number {
  let width = 0;
  for (let i = 0; i < line.length; i++) {
    const c = line.charCodeAt(i);
    if (c === 32) width += 1;
    else if (c === 9) width += 4;
    else break;
  }
  return Math.floor(width / 4);
}
