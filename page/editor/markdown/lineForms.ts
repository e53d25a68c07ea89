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

const HEADING = /^(#{1,6})\s+([^\r\u2028\u2029]+)$/;
const TODO = /^[-*]\s\[([ xX])\]\s+([^\r\u2028\u2029]+)$/;
const BULLET = /^[*+]\s+([\s\S]+)$/;
const NUMBERED = /^\d+\.\s+([\s\S]+)$/;
const LINE_BREAKS = /[\r\u2028\u2029]/;

// The characters a form's marker can start with: "#", "-", "*", "+", "_", "<", ">" and the digits.
const MARKER_START = new Uint8Array(128);
for (const c of '#-*+_<>0123456789') MARKER_START[c.charCodeAt(0)] = 1;

// The forms without parts are shared: the reader asks for one per line.
const DIVIDER: LineForm = { kind: 'divider' };
const PARAGRAPH: LineForm = { kind: 'paragraph' };

/** Classifies a trimmed, non-empty line by the reader's one-line rules. */
export function lineForm(text: string): LineForm {
  if (!MARKER_START[text.charCodeAt(0)]) return PARAGRAPH;
  if (text === '---' || text === '***' || text === '___') return DIVIDER;
  let m = HEADING.exec(text);
  if (m) return { kind: 'heading', level: m[1].length, rest: m[2] };
  m = TODO.exec(text);
  if (m) return { kind: 'todo', checked: m[1] !== ' ', rest: m[2] };
  m = BULLET.exec(text);
  if (m) return { kind: 'ul', rest: m[1] };
  m = NUMBERED.exec(text);
  if (m) return { kind: 'ol', rest: m[1] };
  if (text.length >= 15 && text.startsWith('<aside>') && text.endsWith('</aside>')) {
    const middle = text.slice(7, -8);
    if (!LINE_BREAKS.test(middle)) return { kind: 'callout', middle };
  }
  if (text.startsWith('>')) return { kind: 'quoteMark', rest: text.slice(1).replace(/^\s/, '') };
  return PARAGRAPH;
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
  const m = /^(`{3,})([\s\S]*)$/.exec(text);
  if (!m || m[2].includes('`')) return null;
  return { length: m[1].length, info: m[2].trim() };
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
