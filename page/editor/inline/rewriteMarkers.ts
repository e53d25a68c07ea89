// A deletion that brings a marker beside a letter can undo its span: with the
// space of `new *👍ok*` gone, the star follows a letter and precedes a symbol,
// and opens nothing. The spans at the deletion's edges are then written with
// another marker (`*` for `_`), else with the tag they render as.
import type { Kept } from './keepLiterals';
import { markupSpans, type MarkupSpan } from './markupSpans';
import { parseInline } from './parseInline';
import { showsEdited, type ShownMarks } from './shownMarks';

const FORMS: Record<string, string[]> = {
  em: ['*', '_', '<em>'],
  strong: ['**', '__', '<strong>'],
  del: ['~~', '<del>'],
};
const closing = (form: string) => (form.startsWith('<') ? `</${form.slice(1)}` : form);
const MOST_SPANS = 3;

// The spans whose markers the deletion of [from, to) brings together with what
// stands beyond it: those opening at `to` or closing at `from`, and the ones nested right inside them.
function beside(spans: MarkupSpan[], from: number, to: number): MarkupSpan[] {
  const opens = new Set([to]);
  const closes = new Set([from]);
  const out: MarkupSpan[] = [];
  for (let grown = true; grown;) {
    grown = false;
    for (const s of spans) {
      if (out.includes(s) || !(opens.has(s.start) || closes.has(s.end))) continue;
      out.push(s);
      if (opens.has(s.start)) opens.add(s.innerStart);
      if (closes.has(s.end)) closes.add(s.innerEnd);
      grown = true;
    }
  }
  return out;
}

// Every choice of a form for each span, fewest changed spans first, then fewest tags.
function choices(spans: MarkupSpan[], source: string): string[][] {
  let out: string[][] = [[]];
  for (const s of spans) {
    const current = source.slice(s.start, s.innerStart);
    const forms = [current, ...FORMS[s.type].filter((f) => f !== current)];
    out = out.flatMap((picked) => forms.map((f) => [...picked, f]));
  }
  const cost = (picked: string[]) =>
    picked.reduce((n, f, i) => n + (f === source.slice(spans[i].start, spans[i].innerStart) ? 0 : 1), 0) * 10 +
    picked.filter((f) => f.startsWith('<')).length;
  return out.sort((a, b) => cost(a) - cost(b)).slice(1);
}

/**
 * `source` less [from, to), shown as `before` less its shown characters
 * [unit, unit + count) with every other mark kept, by writing the spans at the
 * deletion's edges with other markers; null when no such form shows so.
 */
export function deleteRewritingMarkers(
  source: string,
  from: number,
  to: number,
  before: ShownMarks,
  unit: number,
  count = 1,
): Kept | null {
  const spans = beside(
    markupSpans(parseInline(source)).filter((s) => !s.atomic && s.type in FORMS),
    from,
    to,
  );
  if (spans.length === 0 || spans.length > MOST_SPANS) return null;
  for (const picked of choices(spans, source)) {
    const edits: [number, number, string][] = [[from, to, '']];
    spans.forEach((s, i) => {
      edits.push([s.start, s.innerStart, picked[i]], [s.innerEnd, s.end, closing(picked[i])]);
    });
    edits.sort((a, b) => b[0] - a[0] || b[1] - a[1]);
    let content = source;
    for (const [a, b, text] of edits) content = content.slice(0, a) + text + content.slice(b);
    const caret = edits.reduce((at, [a, b, text]) => (b <= from && a < from ? at + text.length - (b - a) : at), from);
    if (showsEdited(before, unit, unit + count, '', content)) return { content, caret };
  }
  return null;
}
