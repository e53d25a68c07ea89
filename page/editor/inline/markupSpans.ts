// The markup of a block's inline source as flat spans: every token with markers
// around what it shows, and each HTML tag (an opening tag paired with its
// closing tag on the same level as one span).
import type { InlineNode, InlineParse } from './parseInline';

export interface MarkupSpan {
  /** The token's type; "html" for a tag. */
  type: string;
  start: number;
  end: number;
  innerStart: number;
  innerEnd: number;
  /** A tag: no inner part, kept or dropped whole. */
  atomic: boolean;
}

const OPEN_TAG = /^<([A-Za-z][A-Za-z0-9-]*)(?:\s[^>]*)?>$/;
const CLOSE_TAG = /^<\/([A-Za-z][A-Za-z0-9-]*)\s*>$/;

function tagSpans(tags: InlineNode[], out: MarkupSpan[]): void {
  const open: { name: string; start: number; end: number }[] = [];
  const paired = new Set<number>();
  for (const tag of tags) {
    const raw = tag.token.raw;
    const opening = OPEN_TAG.exec(raw);
    const closing = CLOSE_TAG.exec(raw);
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
    if (!paired.has(tag.start))
      out.push({ type: 'html', start: tag.start, end: tag.end, innerStart: tag.end, innerEnd: tag.end, atomic: true });
  }
}

function collect(nodes: InlineNode[], out: MarkupSpan[]): void {
  const tags: InlineNode[] = [];
  for (const n of nodes) {
    if (n.type === 'html') tags.push(n);
    else {
      if (n.type !== 'text' && (n.innerStart > n.start || n.innerEnd < n.end)) {
        out.push({ type: n.type, start: n.start, end: n.end, innerStart: n.innerStart, innerEnd: n.innerEnd, atomic: false });
      }
      collect(n.children, out);
    }
  }
  tagSpans(tags, out);
}

/** The markup of a parsed inline source, nested spans included, in no particular order. */
export function markupSpans(parse: InlineParse): MarkupSpan[] {
  const out: MarkupSpan[] = [];
  collect(parse.nodes, out);
  return out;
}
