// Replacing a selected range of a block's inline markdown by typed text (or
// nothing): what the user sees selected is what goes. Markup whose shown text
// lies wholly inside the selection goes with it; markup that keeps some of its
// shown text stays balanced around what remains. Pure.
import { Lexer, type Token } from 'marked';

export interface MarkupSpan {
  /** The token's type; "html" for a tag. */
  type: string;
  start: number;
  end: number;
  /** The part between the markers: shown text (link text, alt text, code, the escaped character). */
  innerStart: number;
  innerEnd: number;
  /** A tag: no inner part, kept or dropped whole. */
  atomic: boolean;
}

function innerOf(token: Token, start: number): [number, number] | null {
  const raw = token.raw;
  const children = (token as { tokens?: Token[] }).tokens;
  if (token.type === 'escape') return [start + 1, start + raw.length];
  if (token.type === 'image') {
    const alt = (token as { text?: string }).text ?? '';
    const at = raw.indexOf(alt, 2);
    return at < 0 ? [start + 2, start + 2] : [start + at, start + at + alt.length];
  }
  if (token.type === 'codespan') {
    const text = (token as { text?: string }).text ?? '';
    const lead = /^`+/.exec(raw)![0].length;
    const at = raw.indexOf(text, lead);
    return at < 0 ? [start + lead, start + lead] : [start + at, start + at + text.length];
  }
  if (children && children.length > 0) {
    const inner = children.map((t) => t.raw).join('');
    const at = raw.indexOf(inner);
    return at < 0 ? null : [start + at, start + at + inner.length];
  }
  return null;
}

const OPEN_TAG = /^<([A-Za-z][A-Za-z0-9-]*)(?:\s[^>]*)?>$/;
const CLOSE_TAG = /^<\/([A-Za-z][A-Za-z0-9-]*)\s*>$/;

// An opening tag and its closing tag on the same level are one span; any other tag is atomic.
function tagSpans(tags: { start: number; end: number; raw: string }[], out: MarkupSpan[]): void {
  const open: { name: string; start: number; end: number }[] = [];
  const paired = new Set<number>();
  for (const tag of tags) {
    const opening = OPEN_TAG.exec(tag.raw);
    const closing = CLOSE_TAG.exec(tag.raw);
    if (opening) open.push({ name: opening[1].toLowerCase(), start: tag.start, end: tag.end });
    else if (closing) {
      const at = open.map((o) => o.name).lastIndexOf(closing[1].toLowerCase());
      if (at < 0) continue;
      const o = open[at];
      open.length = at;
      paired.add(o.start).add(tag.start);
      out.push({ type: 'html', start: o.start, end: tag.end, innerStart: o.end, innerEnd: tag.start, atomic: false });
    }
  }
  for (const tag of tags) {
    if (!paired.has(tag.start)) out.push({ type: 'html', start: tag.start, end: tag.end, innerStart: tag.end, innerEnd: tag.end, atomic: true });
  }
}

function collect(tokens: Token[], base: number, out: MarkupSpan[]): void {
  let offset = base;
  const tags: { start: number; end: number; raw: string }[] = [];
  for (const token of tokens) {
    const end = offset + token.raw.length;
    if (token.type === 'html') {
      tags.push({ start: offset, end, raw: token.raw });
    } else {
      const inner = innerOf(token, offset);
      if (inner && (inner[0] > offset || inner[1] < end)) {
        out.push({ type: token.type, start: offset, end, innerStart: inner[0], innerEnd: inner[1], atomic: false });
      }
      const children = (token as { tokens?: Token[] }).tokens;
      if (inner && children && children.length > 0 && token.type !== 'image') collect(children, inner[0], out);
    }
    offset = end;
  }
  tagSpans(tags, out);
}

/** The markup of a block's inline source, nested spans included, in no particular order. */
export function markupSpans(source: string): MarkupSpan[] {
  const out: MarkupSpan[] = [];
  try {
    collect(Lexer.lexInline(source, { gfm: true, breaks: false, async: false }), 0, out);
  } catch {
    // Unreadable markup: the selection is replaced as plain text.
  }
  return out;
}

export interface Replaced {
  content: string;
  /** Offset just after the inserted text. */
  caret: number;
}

/** `source` with its range [from, to) replaced by `text`, markup kept balanced. */
export function replaceSelection(source: string, from: number, to: number, text: string): Replaced {
  const a = Math.max(0, Math.min(from, to, source.length));
  const b = Math.min(source.length, Math.max(from, to));
  const keep = new Uint8Array(source.length);
  for (let i = 0; i < source.length; i++) keep[i] = i < a || i >= b ? 1 : 0;
  const mark = (start: number, end: number, value: 0 | 1) => keep.fill(value, start, end);
  if (a < b) {
    for (const s of markupSpans(source)) {
      if (s.end <= a || s.start >= b) continue;
      if (a <= s.start && s.end <= b) continue;
      const inOpening = a >= s.start && b <= s.innerStart;
      const inInner = a >= s.innerStart && b <= s.innerEnd;
      const inClosing = a >= s.innerEnd && b <= s.end;
      if (inOpening || inInner || inClosing) continue;
      if (s.atomic) mark(s.start, s.end, 1);
      else if (a <= s.innerStart && s.innerEnd <= b) mark(s.start, s.end, 0);
      else {
        mark(s.start, s.innerStart, 1);
        mark(s.innerEnd, s.end, 1);
      }
    }
  }
  let head = '';
  let tail = '';
  for (let i = 0; i < source.length; i++) {
    if (!keep[i]) continue;
    if (i < a) head += source[i];
    else tail += source[i];
  }
  return { content: head + text + tail, caret: head.length + text.length };
}
