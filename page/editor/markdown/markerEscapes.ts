// A block whose text starts like another block's marker is written with a
// backslash in front of that marker, and the reader takes the backslash off
// again. The escape is applied exactly when the raw line would read back as
// something else, and escaped texts escape once more, so every content reads
// back unchanged. Markdown renderers hide these backslashes as well.
import { isTableLine, lineForm } from './lineForms';

/** The escaped form: "2. x" becomes "2\. x", everything else gets a leading backslash. */
export function escapeLead(text: string): string {
  const m = /^\d+(?=\.)/.exec(text);
  if (m) return `${m[0]}\\${text.slice(m[0].length)}`;
  return `\\${text}`;
}

/** The text that `escapeLead` turned into `text`, or null when it is no escaped form. */
export function unescapeLead(text: string): string | null {
  let candidate: string | null = null;
  const c = text.charCodeAt(0);
  if (c === 92) candidate = text.slice(1);
  else if (c >= 48 && c <= 57) {
    const m = /^(\d+)\\\./.exec(text);
    if (m) candidate = m[1] + text.slice(m[1].length + 1);
  }
  return candidate !== null && escapeLead(candidate) === text ? candidate : null;
}

// The rule is closed under itself: an escaped form of an escapable text is escapable.
// Only texts that start with a non-blank are ever escaped. No marker starts with a
// backslash, so a run of leading backslashes is passed in one step, each of them a
// valid escape of the text behind it; the digit form below can follow only once.
function escapable(text: string, marker: (t: string) => boolean): boolean {
  let rest = text;
  for (;;) {
    if (rest === '' || rest !== rest.trimStart()) return false;
    if (rest.startsWith('\\')) {
      let run = 1;
      while (rest[run] === '\\') run++;
      const inner = rest.slice(run);
      // The last backslash must be the escape of `inner`, not the digit form's.
      if (escapeLead(inner) !== `\\${inner}`) return false;
      rest = inner;
      continue;
    }
    if (marker(rest)) return true;
    const inner = unescapeLead(rest);
    if (inner === null) return false;
    rest = inner;
  }
}

function paragraphMarker(text: string): boolean {
  return (
    text.startsWith('<details') ||
    text.startsWith('</details') ||
    text.startsWith('<blockquote>') ||
    text.startsWith('```') ||
    isTableLine(text) ||
    lineForm(text).kind !== 'paragraph'
  );
}

function bulletMarker(text: string): boolean {
  const form = lineForm(`* ${text}`);
  return form.kind !== 'ul' || form.rest !== text;
}

/** Whether a paragraph's trimmed text must be written escaped. */
export function paragraphNeedsEscape(trimmed: string): boolean {
  return trimmed !== '' && escapable(trimmed, paragraphMarker);
}

/** Whether a bullet's trimmed text must be written escaped ("[ ] x" would read as a to-do). */
export function bulletNeedsEscape(trimmed: string): boolean {
  return trimmed !== '' && escapable(trimmed, bulletMarker);
}

/** Escapes text after its leading blanks when `needs` says so. */
export function escapeContent(content: string, needs: (trimmed: string) => boolean): string {
  const trimmed = content.trim();
  if (!needs(trimmed)) return content;
  const lead = content.length - content.trimStart().length;
  return content.slice(0, lead) + escapeLead(content.slice(lead));
}

/** The reader's side: the content that a trimmed text stands for. */
export function unescapeContent(trimmed: string, needs: (trimmed: string) => boolean): string {
  const inner = unescapeLead(trimmed);
  return inner !== null && needs(inner) ? inner : trimmed;
}

// Lines of a multi-line quote: a line could open or close an element around it.
function quoteLineMarker(text: string): boolean {
  return text.startsWith('<blockquote>') || text.startsWith('<details') || text.startsWith('</details') || text.startsWith('```');
}

const QUOTE_CLOSE_TAIL = /<\/blockquote>\\*$/;

export function escapeQuoteLine(line: string, lead: boolean, tail: boolean): string {
  let out = line;
  if (lead) {
    const ws = out.length - out.trimStart().length;
    const rest = out.slice(ws);
    if (escapable(rest.trimEnd(), quoteLineMarker)) out = out.slice(0, ws) + '\\' + rest;
  }
  if (tail) {
    const core = out.trimEnd();
    if (QUOTE_CLOSE_TAIL.test(core)) out = core + '\\' + out.slice(core.length);
  }
  return out;
}

export function unescapeQuoteLine(line: string, lead: boolean, tail: boolean): string {
  let out = line;
  if (tail) {
    const core = out.trimEnd();
    if (core.endsWith('\\') && QUOTE_CLOSE_TAIL.test(core.slice(0, -1))) {
      out = core.slice(0, -1) + out.slice(core.length);
    }
  }
  if (lead) {
    const ws = out.length - out.trimStart().length;
    const rest = out.slice(ws);
    if (rest.startsWith('\\') && escapable(rest.slice(1).trimEnd(), quoteLineMarker)) {
      out = out.slice(0, ws) + rest.slice(1);
    }
  }
  return out;
}
