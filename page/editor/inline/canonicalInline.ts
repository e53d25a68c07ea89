// A block's inline markdown written again from its parse, with typed text in
// it: what it shows and its marks as balanced markup, every marker character
// shown as text escaped. It is for typing that no escape of the literals
// beside it can keep as seen: marked pairs the runs of `*a**l*****ta**` its
// own way whatever is escaped near the caret. Links, images, code, tags and
// escapes are written as they were.
import { parseInline, type InlineNode } from './parseInline';
import { marksTypedAt, shownMarks, showsEdited } from './shownMarks';
import { caretPlaces, shownUnits } from './inlineView';
import type { Kept } from './keepLiterals';

type Delimiters = Record<string, string>;

// Marked pairs runs of one character among themselves: a span the stars
// beside it would close early is written with underscores, and where no
// run pairs as meant, with the tag it renders as.
const EM = ['*', '_', '<em>'];
const STRONG = ['**', '__', '<strong>'];
const pairs = (ems: string[], strongs: string[]) => strongs.flatMap((strong) => ems.map((em) => ({ em, strong, del: '~~' })));
const DELIMITERS: Delimiters[] = [
  ...pairs(EM.slice(0, 2), STRONG.slice(0, 2)),
  ...pairs(EM.slice(0, 2), STRONG.slice(2)),
  ...pairs(EM.slice(2), STRONG.slice(0, 2)),
  { em: '<em>', strong: '<strong>', del: '<del>' },
];
const OTHER: Record<string, string> = { '*': '_', _: '*', '**': '__', __: '**' };
const MARKER = /[\\*_~`[\]]/;
const ESCAPABLE = /[\\`*_{}[\]()#+\-.!>|~]/;

// Markers shown as text are escaped; an escape the text holds stays one.
function literal(raw: string): string {
  let out = '';
  for (let i = 0; i < raw.length; i++) {
    if (raw[i] === '\\' && i + 1 < raw.length && ESCAPABLE.test(raw[i + 1])) out += raw[i] + raw[++i];
    else out += (MARKER.test(raw[i]) ? '\\' : '') + raw[i];
  }
  return out;
}

const bareAddress = (n: InlineNode, raw: string) => n.type === 'link' && !/^[[<]/.test(raw);

interface Typed {
  at: number;
  text: string;
  /** Where the typed text ended in what was written so far; -1 until written. */
  caret: number;
}

class Writer {
  out = '';
  /** The marked spans being written around the current node. */
  private readonly open: string[] = [];
  /** The marked span written last and where it ended. */
  private last: { type: string; end: number } | null = null;
  constructor(
    private readonly source: string,
    private readonly typed: Typed,
    private readonly delimiters: Delimiters,
    private readonly flatten: boolean,
  ) {}

  private pending(): boolean {
    return this.typed.caret < 0;
  }

  type(): void {
    this.out += this.typed.text;
    this.typed.caret = this.out.length;
  }

  nodes(nodes: InlineNode[]): void {
    const { at } = this.typed;
    for (const n of nodes) {
      // Typed in front of a node or among its opening markers: it goes before it.
      if (this.pending() && at < Math.max(n.innerStart, n.start + 1)) this.type();
      const inside = this.pending() && n.innerStart <= at && at <= n.innerEnd;
      const raw = this.source.slice(n.start, n.end);
      if (n.type in this.delimiters) this.marked(n, this.delimiter(n.type), inside);
      else if (n.type === 'link' && raw.startsWith('[')) {
        this.out += '[';
        this.inner(n, inside);
        this.out += this.source.slice(n.innerEnd, n.end);
      } else if ((n.type === 'text' || bareAddress(n, raw)) && inside && n.start < at && at < n.end) {
        // An address written as text, typed into, is text again: it links as it then reads.
        this.out += literal(this.source.slice(n.start, at));
        this.type();
        this.out += literal(this.source.slice(at, n.end));
      } else if (n.type === 'codespan' && inside) this.code(n);
      else this.out += n.type === 'text' ? literal(raw) : raw;
    }
  }

  // A span inside the same span shows as one: written without markers, or,
  // where its markers part what would run together (two code spans), with the other character.
  private delimiter(type: string): string {
    const delimiter = this.delimiters[type];
    if (!this.open.includes(type)) return delimiter;
    return this.flatten ? '' : (OTHER[delimiter] ?? delimiter);
  }

  // Typed into code: its fence longer than any run of backticks the code then holds.
  private code(n: InlineNode): void {
    const code = (n.token as { text?: string }).text ?? '';
    const cut = this.typed.at - n.innerStart;
    const content = code.slice(0, cut) + this.typed.text + code.slice(cut);
    const fence = '`'.repeat(Math.max(0, ...(content.match(/`+/g) ?? []).map((run) => run.length)) + 1);
    const pad = /^`|`$|^ .*[^ ].* $/.test(content) ? ' ' : '';
    this.out += fence + pad + code.slice(0, cut) + this.typed.text;
    this.typed.caret = this.out.length;
    this.out += code.slice(cut) + pad + fence;
  }

  private inner(n: InlineNode, inside: boolean): void {
    this.nodes(n.children);
    if (inside && this.pending()) this.type();
  }

  // Spaces at the edges of a marked span go outside it: a marker beside a space does not open or close.
  private marked(n: InlineNode, delimiter: string, inside: boolean): void {
    const outer = this.out;
    const last = this.last;
    this.out = '';
    this.open.push(n.type);
    this.inner(n, inside);
    this.open.pop();
    const inner = this.out;
    this.out = outer;
    const lead = /^\s*/.exec(inner)![0];
    const trail = /\s*$/.exec(inner.slice(lead.length))![0];
    const core = inner.slice(lead.length, inner.length - trail.length);
    if (core === '') {
      this.out += inner;
      if (inside) this.typed.caret += outer.length;
      this.last = null;
      return;
    }
    const closer = delimiter.startsWith('<') ? `</${delimiter.slice(1)}` : delimiter;
    if (inside) {
      const c = this.typed.caret;
      const shift = (c > lead.length ? delimiter.length : 0) + (c > lead.length + core.length ? closer.length : 0);
      this.typed.caret = outer.length + c + shift;
    }
    // Like spans side by side are written as one, their markers together making a run of their own;
    // not two code spans, which would run together.
    const joined = outer.slice(0, -closer.length);
    if (
      last?.type === n.type &&
      last.end === outer.length &&
      lead === '' &&
      delimiter !== '' &&
      !(joined.endsWith('`') && core.startsWith('`'))
    ) {
      this.out = joined + core + closer + trail;
      if (inside) this.typed.caret -= closer.length + delimiter.length;
    } else this.out += lead + delimiter + core + closer + trail;
    this.last = trail === '' ? { type: n.type, end: this.out.length } : null;
  }
}

/**
 * `source` written again with `text` typed at source offset `at`, shown as it
 * showed with the text inserted there, every mark kept; null when even that
 * does not show so. The typed text takes the marks of the place it was typed
 * at or, when that cannot be written, of another place in the hidden markup
 * the caret is seen at too (the end of an italic span or just after it).
 * `typedAsIs`: an address written as text may become a link or stop being one.
 */
export function rewriteTyped(source: string, at: number, text: string, typedAsIs = false): Kept | null {
  const parse = parseInline(source);
  if (parse.failed) return null;
  const before = shownMarks(source);
  const { unit, places } = caretPlaces(shownUnits(parse), at, source.length);
  for (const place of places) {
    const typedMarks = marksTypedAt(source, place, text);
    for (const flatten of [true, false])
      for (const delimiters of DELIMITERS) {
        const typed: Typed = { at: place, text, caret: -1 };
        const writer = new Writer(source, typed, delimiters, flatten);
        writer.nodes(parse.nodes);
        if (typed.caret < 0) writer.type();
        if (showsEdited(before, unit, unit, text, writer.out, typedMarks, typedAsIs))
          return { content: writer.out, caret: typed.caret };
      }
  }
  return null;
}
