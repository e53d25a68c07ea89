// What each shown character of an inline source is shown with: the marks
// around it (strong, em, del, code, a link and its address, an HTML tag
// pair) and, for an image, the image itself. Two sources that show the same
// text with the same marks look the same, however their markup is written.
import { allNodes, parseInline, type InlineParse } from './parseInline';
import { markupSpans } from './markupSpans';
import { IMAGE_UNIT, shownUnits } from './inlineView';

export interface ShownMarks {
  text: string;
  /** marks[k]: the marks of shown character k, as one comparable key. */
  marks: string[];
}

interface Mark {
  key: string;
  innerStart: number;
  innerEnd: number;
}

// Emphasis on a space does not show, and markdown cannot open or close it there.
// Emphasis inside the same emphasis shows as one.
const UNSEEN_ON_SPACE = new Set(['strong', 'em', 'del']);
const AUTOLINK = 'autolink';
const MARKED = new Set(['strong', 'em', 'del', 'codespan', 'link']);

// A bare tag renders as the element its markdown renders as.
const SAME_AS_MARKDOWN: Record<string, string> = { '<em>': 'em', '<strong>': 'strong', '<del>': 'del' };
const tagKey = (tag: string) => SAME_AS_MARKDOWN[tag.toLowerCase()] ?? `html ${tag.toLowerCase()}`;

function marksOf(parse: InlineParse): Mark[] {
  const out: Mark[] = [];
  for (const n of allNodes(parse)) {
    if (!MARKED.has(n.type)) continue;
    const { href, title } = n.token as { href?: string; title?: string | null };
    // A written link keeps its address; an autolink's address is its text.
    const written = parse.source[n.start] === '[';
    const key = n.type !== 'link' ? n.type : written ? `link ${href ?? ''} ${title ?? ''}` : AUTOLINK;
    out.push({ key, innerStart: n.innerStart, innerEnd: n.innerEnd });
  }
  for (const s of markupSpans(parse))
    if (s.type === 'html' && !s.atomic)
      out.push({ key: tagKey(parse.source.slice(s.start, s.innerStart)), innerStart: s.innerStart, innerEnd: s.innerEnd });
  return out;
}

/** The key of the marks around source offset `at`; `inclusive`: a place between characters, at either edge of a mark's inside. */
function keyAt(marks: Mark[], at: number, ch: string, inclusive: boolean): string {
  const space = /\s/.test(ch);
  return marks
    .filter((m) => m.innerStart <= at && (inclusive ? at <= m.innerEnd : at < m.innerEnd))
    .map((m) => m.key)
    .filter((key, i, keys) => !(space && UNSEEN_ON_SPACE.has(key)) && keys.indexOf(key) === i)
    .sort()
    .join('|');
}

export function shownMarks(source: string): ShownMarks {
  const parse = parseInline(source);
  const units = shownUnits(parse);
  const marks = marksOf(parse);
  return {
    text: units.text,
    marks: units.owns.map(([from, to], k) => {
      const key = keyAt(marks, from, units.text[k], false);
      return units.text[k] === IMAGE_UNIT ? `${key}|image ${source.slice(from, to)}` : key;
    }),
  };
}

/** The marks text typed at source offset `at` of `source` takes where it is typed, one key per character. */
export function marksTypedAt(source: string, at: number, text: string): string[] {
  const marks = marksOf(parseInline(source));
  return text.split('').map((ch) => keyAt(marks, at, ch, true));
}

// Typing into an address shown as it is written changes the link with it.
const withoutAutolinks = (key: string) =>
  key
    .split('|')
    .filter((k) => k !== AUTOLINK)
    .join('|');

/**
 * Whether `after` shows what `before` shows with `typed` in place of its shown
 * characters [from, to), each kept character with its marks; `typedMarks`,
 * when given, the marks the typed characters must show with. `typedAsIs`: the
 * text typed where it was, so an address written as text may become a link
 * or stop being one.
 */
export function showsEdited(
  before: ShownMarks,
  from: number,
  to: number,
  typed: string,
  after: string,
  typedMarks?: string[],
  typedAsIs = false,
): boolean {
  const shown = shownMarks(after);
  if (shown.text !== before.text.slice(0, from) + typed + before.text.slice(to)) return false;
  const key = typedAsIs ? withoutAutolinks : (k: string) => k;
  const same = (a: string, b: string) => key(a) === key(b);
  const tail = before.text.length - to;
  for (let k = 0; k < from; k++) if (!same(shown.marks[k], before.marks[k])) return false;
  for (let k = 0; k < tail; k++)
    if (!same(shown.marks[shown.marks.length - 1 - k], before.marks[before.marks.length - 1 - k])) return false;
  if (typedMarks) for (let k = 0; k < typed.length; k++) if (!same(shown.marks[from + k], typedMarks[k])) return false;
  return true;
}
