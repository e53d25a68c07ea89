// Block list → markdown text: one blank line between blocks, no final line feed.
// Toggles are written with a stack of open levels rather than nested calls, and
// the pieces are joined once, so deep nesting costs neither stack nor copies.
import type { Block } from '../model/block';
import { bulletNeedsEscape, escapeContent, escapeQuoteLine, paragraphNeedsEscape } from './markerEscapes';

export function blocksToMarkdown(blocks: Block[]): string {
  const out: string[] = [];
  writeBlocks(blocks, out);
  return out.join('');
}

// The open document is written again after every pause in typing (autosave,
// agent report). Its lists are never changed in place: an edit makes a new
// list and new objects for the blocks on the way to the change, and shares
// every other block. So a block's markdown is kept by its object, and the text
// of the last list written is kept (one only: the undo history holds many
// lists, and a text per list would hold a copy of the document for each).
// Writing again after a keystroke writes one block anew and joins the rest.
// Only for such lists (the store's, the reader's).
const blockTexts = new WeakMap<Block, string>();
let lastList: readonly Block[] | null = null;
let lastText = '';

/** blocksToMarkdown([block]), kept for the block object. */
export function blockMarkdown(block: Block): string {
  let text = blockTexts.get(block);
  if (text === undefined) {
    text = blocksToMarkdown([block]);
    blockTexts.set(block, text);
  }
  return text;
}

/** blocksToMarkdown of a list never changed in place. */
export function documentMarkdown(blocks: readonly Block[]): string {
  if (blocks !== lastList) {
    // The same text: top-level blocks are written one after another, a blank line apart.
    lastText = blocks.map(blockMarkdown).join('\n\n');
    lastList = blocks;
  }
  return lastText;
}

const CLOSE_TOGGLE = '\n\n</details>';

function writeBlocks(top: Block[], out: string[]): void {
  const levels: { blocks: Block[]; next: number }[] = [{ blocks: top, next: 0 }];
  while (levels.length > 0) {
    const level = levels[levels.length - 1];
    if (level.next >= level.blocks.length) {
      levels.pop();
      if (levels.length > 0) out.push(CLOSE_TOGGLE);
      continue;
    }
    if (level.next > 0) out.push('\n\n');
    const block = level.blocks[level.next++];
    if (block.type !== 'toggle') {
      out.push(blockToMarkdown(block));
      continue;
    }
    const opening = block.collapsed === true ? '<details>' : '<details open>';
    out.push(`${opening}\n<summary>${block.content}</summary>\n\n`);
    if (block.children && block.children.length > 0) {
      levels.push({ blocks: block.children, next: 0 });
      continue;
    }
    if (block.body) out.push(block.body);
    out.push(CLOSE_TOGGLE);
  }
}

function blockToMarkdown(block: Block): string {
  switch (block.type) {
    case 'code':
      return codeToMarkdown(block);
    case 'table':
      return tableToMarkdown(block);
    default:
      return blockLineToMarkdown(block);
  }
}

function indentPrefix(block: Block): string {
  const level = Math.max(0, Math.floor(block.indent ?? 0));
  return '    '.repeat(level);
}

// The fence is made longer than any line of the code that is a bare fence.
function codeToMarkdown(block: Block): string {
  const lines = block.content.split('\n');
  let length = 3;
  while (lines.some((line) => line.trim() === '`'.repeat(length))) length++;
  const fence = '`'.repeat(length);
  const lang = block.lang && !/[`\r\n]/.test(block.lang) ? block.lang.trim() : '';
  return `${fence}${lang}\n${block.content}\n${fence}`;
}

function quoteToMarkdown(prefix: string, content: string): string {
  const lines = content.split('\n');
  if (lines.length === 1) return `${prefix}<blockquote>${content}</blockquote>`;
  const last = lines.length - 1;
  const written = lines.map((line, i) => escapeQuoteLine(line, i > 0, i < last));
  written[0] = `${prefix}<blockquote>${written[0]}`;
  written[last] = `${written[last]}</blockquote>`;
  return written.join('\n');
}

export function blockLineToMarkdown(block: Block): string {
  const prefix = indentPrefix(block);
  const content = block.content;
  switch (block.type) {
    case 'h1':
    case 'h2':
    case 'h3':
    case 'h4':
    case 'h5':
    case 'h6':
      return `${prefix}${'#'.repeat(Number(block.type[1]))} ${content}`;
    case 'ul':
      return `${prefix}* ${escapeContent(content, bulletNeedsEscape)}`;
    case 'ol':
      return `${prefix}1. ${content}`;
    case 'todo':
      return `${prefix}- [${block.checked === true ? 'x' : ' '}] ${content}`;
    case 'quote':
      return quoteToMarkdown(prefix, content);
    case 'callout':
      return `${prefix}<aside>${content}</aside>`;
    case 'divider':
      return '---';
    default:
      return `${prefix}${escapeContent(content, paragraphNeedsEscape)}`;
  }
}

export function toggleToMarkdown(block: Block): string {
  return blocksToMarkdown([block]);
}

export function tableToMarkdown(block: Block): string {
  const rows = block.rows ?? [];
  if (rows.length === 0) return '';
  // At least one column, so a table of empty rows still reads back as a table.
  let columns = 1;
  for (const row of rows) columns = Math.max(columns, row.length);
  const line = (cells: string[]) => `| ${cells.join(' | ')} |`;
  const fill = (row: string[]) => Array.from({ length: columns }, (_, i) => (row[i] ?? '').replace(/\|/g, '\\|'));
  const align = Array.from({ length: columns }, (_, i) => {
    const a = block.align?.[i];
    if (a === 'center') return ':---:';
    if (a === 'right') return '---:';
    return ':---';
  });
  return [line(fill(rows[0])), line(align), ...rows.slice(1).map((row) => line(fill(row)))].join('\n');
}
