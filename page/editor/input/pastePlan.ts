// What a paste of text does to the caret's block, decided without the page:
// one line goes in as inline markdown at the caret; several lines are read as
// the lines of a file are, the first joining the caret's block at the caret
// and the blocks of the others following it, the text after the caret joining
// the last. At the start of a paragraph the first line brings its own form (a
// to-do, a numbered item, a heading), and a line of the block's own form gives
// its text. Text taken from source shown as written and pasted into a block
// showing its source joins as it is. Pure.
import { INLINE_LINE_TYPES, newBlock, type Block, type BlockType } from '../model/block';
import { parseLines } from '../markdown/markdownReader';
import { splitInline } from '../inline/splitInline';
import { insertInline, joinInline } from '../inline/inlineSlice';

export interface PastePlan {
  /** The caret's block as it becomes (same id); null when the pasted blocks take its place. */
  block: Block | null;
  /** Blocks after it (as first children of an open toggle). */
  after: Block[];
  /** Where the caret goes: the last block of the paste and the offset in its content. */
  caretId: string;
  caret: number;
}

// Blocks of one line holding inline text, which text before or after them can join.
// A quote is read from its own markup line (<blockquote>), which must not join as text.
const holdsLine = (b: Block) =>
  (INLINE_LINE_TYPES.has(b.type) && b.type !== 'quote') ||
  (b.type === 'toggle' && b.collapsed === undefined && (b.children ?? []).length === 0);
// Blocks the caret cannot rest in: a paste ending with one goes on in a new paragraph.
const NO_CARET: ReadonlySet<BlockType> = new Set(['divider', 'table']);

const asTyped = (source: string, at: number, piece: string) => ({
  content: source.slice(0, at) + piece + source.slice(at),
  caret: at + piece.length,
});

/**
 * `content` of `block` with the caret at `caret` (a selection already taken out), after a paste of `text`.
 * `asWritten`: source text going back into a block that shows its source, character for character.
 */
export function planPaste(block: Block, content: string, caret: number, text: string, asWritten = false): PastePlan {
  const insert = asWritten ? asTyped : insertInline;
  const lines = text.split('\n');
  const read = parseLines(lines);
  const last = lines.length - 1;
  // A line that gives a block of its own, which reading the other lines alone leaves out.
  const firstIsLine =
    lines[0].trim() !== '' && read.length > 0 && holdsLine(read[0]) && parseLines(lines.slice(1)).length === read.length - 1;
  const lastIsLine =
    last > 0 &&
    lines[last].trim() !== '' &&
    read.length > 0 &&
    holdsLine(read[read.length - 1]) &&
    parseLines(lines.slice(0, last)).length === read.length - 1;

  // At a block's start the first line's own form applies: any in a paragraph, the block's own elsewhere.
  const form =
    caret === 0 && firstIsLine && read[0].type !== 'p' && (block.type === 'p' || block.type === read[0].type) ? read[0] : null;
  // The first line joins as it is, its blanks too: text cut from a block's middle comes back whole.
  const firstText = form ? form.content : firstIsLine ? lines[0] : '';
  const joined = form ? insertInline(content, caret, firstText) : insert(content, caret, firstText);
  const shaped = (c: string): Block => (form ? { ...form, id: block.id, content: c } : { ...block, content: c });

  if (last === 0) {
    if (firstIsLine || form) return { block: shaped(joined.content), after: [], caretId: block.id, caret: joined.caret };
    // A line that is no text of one block (a divider, a fence) goes in as it is.
    const plain = insert(content, caret, lines[0]);
    return { block: { ...block, content: plain.content }, after: [], caretId: block.id, caret: plain.caret };
  }

  const { head, tail } = splitInline(joined.content, joined.caret);
  const rest = firstIsLine ? read.slice(1) : read.slice();
  let caretId = block.id;
  let at = joined.caret;
  if (rest.length > 0) {
    const end = rest[rest.length - 1];
    caretId = end.id;
    at = end.type === 'code' ? end.content.length : 0;
    if (lastIsLine && rest.length > 0) {
      // The reader drops the line's trailing blanks; text cut up to a blank needs it back.
      const trail = /\s*$/.exec(lines[last])![0];
      const j = joinInline(end.content.endsWith(trail) ? end.content : end.content + trail, tail);
      rest[rest.length - 1] = { ...end, content: j.text };
      at = j.at;
    } else if (holdsLine(end) && tail === '') {
      at = end.content.length;
    }
  }
  const endsOnLine = lastIsLine && rest.length > 0;
  if (
    !endsOnLine &&
    (tail !== '' || lines[last].trim() === '' || rest.length === 0 || NO_CARET.has(rest[rest.length - 1].type))
  ) {
    const para = newBlock('p', tail);
    rest.push(para);
    caretId = para.id;
    at = 0;
  }
  // A paragraph that keeps no text before the caret gives its place to what was pasted.
  const replaced = block.type === 'p' && head === '' && !firstIsLine && rest.length > 0;
  return { block: replaced ? null : shaped(head), after: rest, caretId, caret: at };
}
