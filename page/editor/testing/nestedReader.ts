// Test oracle: the reader written plainly as nested calls, one per toggle level.
// Fine for small documents; the random comparison checks the real reader against it.
import { newBlock, type Block } from '../model/block';
import { bulletNeedsEscape, paragraphNeedsEscape, unescapeContent, unescapeQuoteLine } from '../markdown/markerEscapes';
import {
  closesFence,
  fenceOpener,
  indentLevel,
  isTableLine,
  isTableSeparator,
  lineForm,
  parseAlignments,
  splitTableRow,
  type Fence,
} from '../markdown/lineForms';

export function nestedMarkdownToBlocks(text: string): Block[] {
  const lines = text.replace(/\r\n/g, '\n').split('\n');
  const blocks = parseLines(lines);
  return blocks.length > 0 ? blocks : [newBlock('p', '')];
}

const OPEN_QUOTE = '<blockquote>';
const CLOSE_QUOTE = '</blockquote>';

interface Taken {
  block: Block;
  next: number;
}

function parseLines(lines: string[]): Block[] {
  const blocks: Block[] = [];
  let i = 0;
  while (i < lines.length) {
    const line = lines[i].trimEnd();
    const text = line.trimStart();
    if (text === '') {
      i++;
      continue;
    }
    const taken = takeBlock(lines, i, line, text);
    blocks.push(taken.block);
    i = taken.next;
  }
  return blocks;
}

function withIndent(line: string, extra?: Partial<Block>): Partial<Block> {
  const level = indentLevel(line);
  return level >= 1 ? { ...extra, indent: level } : { ...extra };
}

function takeBlock(lines: string[], i: number, line: string, text: string): Taken {
  if (text.startsWith('<details')) return takeToggle(lines, i);
  if (isTableLine(text)) {
    const sep = nextNonBlank(lines, i + 1);
    if (sep < lines.length && isTableSeparator(lines[sep])) return takeTable(lines, i, sep);
  }
  const fence = fenceOpener(text);
  if (fence) return takeCode(lines, i, fence);
  const one = (block: Block): Taken => ({ block, next: i + 1 });
  const form = lineForm(text);
  switch (form.kind) {
    case 'divider':
      return one(newBlock('divider', ''));
    case 'heading':
      return one(newBlock(`h${form.level}` as Block['type'], form.rest, withIndent(line)));
    case 'todo':
      return one(newBlock('todo', form.rest, withIndent(line, { checked: form.checked })));
    case 'ul':
      return one(newBlock('ul', unescapeContent(form.rest, bulletNeedsEscape), withIndent(line)));
    case 'ol':
      return one(newBlock('ol', form.rest, withIndent(line)));
    case 'callout':
      return one(newBlock('callout', form.middle, withIndent(line)));
    case 'quoteMark':
      return one(newBlock('toggle', form.rest, { children: [] }));
    case 'paragraph':
      break;
  }
  if (text.startsWith(OPEN_QUOTE)) return takeQuote(lines, i, line, text);
  return one(newBlock('p', unescapeContent(text, paragraphNeedsEscape), withIndent(line)));
}

function nextNonBlank(lines: string[], from: number): number {
  let j = from;
  while (j < lines.length && lines[j].trim() === '') j++;
  return j;
}

// ---- toggle element ----

const OPEN_ATTRIBUTE = /^<details\b[^>]*\bopen\b/;

interface OpeningLine {
  open: boolean;
  title: string | null;
  firstInner: string | null;
  closed: boolean;
}

// Text after the opening tag on its own line: a summary there is the title,
// any other text the first inner line, and a closing tag at its end ends the element.
function readOpeningLine(opening: string): OpeningLine {
  const open = OPEN_ATTRIBUTE.test(opening);
  const gt = opening.indexOf('>');
  let rest = gt < 0 ? '' : opening.slice(gt + 1).trim();
  let closed = false;
  if (rest.endsWith('</details>') && !rest.includes('<details')) {
    closed = true;
    rest = rest.slice(0, -'</details>'.length).trim();
  }
  let title: string | null = null;
  if (rest.startsWith('<summary>')) {
    const end = rest.indexOf('</summary>');
    if (end >= 0) {
      title = rest.slice('<summary>'.length, end);
      rest = rest.slice(end + '</summary>'.length).trim();
    }
  }
  return { open, title, firstInner: rest === '' ? null : rest, closed };
}

function takeToggle(lines: string[], start: number): Taken {
  const opening = readOpeningLine(lines[start].trim());
  let title = opening.title;
  const inner: string[] = [];
  if (opening.firstInner !== null) inner.push(opening.firstInner);
  let next = start + 1;
  if (!opening.closed) {
    let depth = 1;
    let fence: Fence | null = null;
    for (; next < lines.length; next++) {
      const raw = lines[next];
      const t = raw.trim();
      if (fence) {
        // A closing tag inside a code block belongs to the code.
        if (closesFence(raw, fence)) fence = null;
        inner.push(raw);
        continue;
      }
      if (t.startsWith('<details')) {
        if (!readOpeningLine(t).closed) depth++;
        inner.push(raw);
        continue;
      }
      if (t === '</details>') {
        depth--;
        if (depth === 0) {
          next++;
          break;
        }
        inner.push(raw);
        continue;
      }
      if (depth === 1 && title === null && t.length >= 19 && t.startsWith('<summary>') && t.endsWith('</summary>')) {
        title = t.slice('<summary>'.length, -'</summary>'.length);
        continue;
      }
      fence = fenceOpener(t);
      inner.push(raw);
    }
  }
  const block = newBlock('toggle', title ?? '', {
    children: parseLines(inner),
    collapsed: !opening.open,
  });
  return { block, next };
}

// ---- table ----

function takeTable(lines: string[], start: number, sep: number): Taken {
  const rows: string[][] = [splitTableRow(lines[start])];
  const align = parseAlignments(lines[sep]);
  let j = sep + 1;
  while (j < lines.length) {
    const t = lines[j].trim();
    if (t === '') {
      const m = nextNonBlank(lines, j);
      if (m < lines.length && isTableLine(lines[m]) && !isTableSeparator(lines[m]) && !startsTable(lines, m)) {
        j = m;
        continue;
      }
      break;
    }
    if (!isTableLine(t)) break;
    rows.push(splitTableRow(t));
    j++;
  }
  return { block: newBlock('table', '', { rows, align }), next: j };
}

// A table line followed by an alignment row is the header of a new table.
function startsTable(lines: string[], at: number): boolean {
  const sep = nextNonBlank(lines, at + 1);
  return sep < lines.length && isTableSeparator(lines[sep]);
}

// ---- code fence ----

function takeCode(lines: string[], start: number, fence: Fence): Taken {
  const body: string[] = [];
  let j = start + 1;
  for (; j < lines.length; j++) {
    if (closesFence(lines[j], fence)) {
      j++;
      break;
    }
    body.push(lines[j]);
  }
  const extra: Partial<Block> = fence.info !== '' ? { lang: fence.info } : {};
  return { block: newBlock('code', body.join('\n'), extra), next: j };
}

// ---- blockquote element ----

function takeQuote(lines: string[], start: number, line: string, text: string): Taken {
  if (text.length >= OPEN_QUOTE.length + CLOSE_QUOTE.length && text.endsWith(CLOSE_QUOTE)) {
    const content = text.slice(OPEN_QUOTE.length, -CLOSE_QUOTE.length);
    return { block: newBlock('quote', content, withIndent(line)), next: start + 1 };
  }
  // Blanks at the end of the opening line belong to the quote's first line.
  const parts = [unescapeQuoteLine(lines[start].trimStart().slice(OPEN_QUOTE.length), false, true)];
  let depth = 1;
  let j = start + 1;
  for (; j < lines.length; j++) {
    const raw = lines[j];
    const t = raw.trim();
    if (t.startsWith(OPEN_QUOTE)) depth++;
    if (t.endsWith(CLOSE_QUOTE)) depth--;
    if (depth === 0) {
      // Leading blanks of the closing line are the quote's own text.
      parts.push(unescapeQuoteLine(raw.trimEnd().slice(0, -CLOSE_QUOTE.length), true, false));
      j++;
      break;
    }
    parts.push(unescapeQuoteLine(raw, true, true));
  }
  return { block: newBlock('quote', parts.join('\n').trim(), withIndent(line)), next: j };
}
