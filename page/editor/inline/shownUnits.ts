// What a parsed inline source shows, character by character, each with the end
// of the source it stands for: the text the rendered element holds (one
// IMAGE_UNIT per image, a line break per "<br>"), built from the same tokens
// and the same rewrites the renderer makes (footnote marks, leftover escapes).
import type { InlineNode, InlineParse } from './parseInline';
import { isImageTag } from './parseInline';

export const IMAGE_UNIT = '\uFFFC';

export interface ShownUnits {
  text: string;
  /** ends[k]: source offset just after shown character k. */
  ends: number[];
  /** owns[k]: the source shown character k stands for, which goes when it is deleted. */
  owns: [number, number][];
  /** A footnote mark's characters: the whole mark. */
  groups: ([number, number] | undefined)[];
}

// A boundary stands for a tag of the rendered markup: the renderer's rewrites
// act on the text between tags only.
// `entity`: a character a named entity stands for, which the rewrites never see as itself.
type Piece = { ch: string; end: number; from: number; to: number; group?: [number, number]; entity?: boolean } | null;

const ENTITY = /&(?:#(\d{1,7})|#[xX]([0-9A-Fa-f]{1,6})|([A-Za-z][A-Za-z0-9]{1,31}));/y;

let decoder: HTMLTextAreaElement | null = null;
function decodeEntity(entity: string): string {
  if (typeof document === 'undefined') return entity;
  decoder ??= document.createElement('textarea');
  decoder.innerHTML = entity;
  return decoder.value;
}

function textPieces(source: string, start: number, end: number, out: Piece[]): void {
  for (let p = start; p < end; p++) {
    if (source[p] === '&') {
      ENTITY.lastIndex = p;
      const m = ENTITY.exec(source);
      if (m && p + m[0].length <= end) {
        const decoded = decodeEntity(m[0]);
        if (decoded !== m[0]) {
          const stop = p + m[0].length;
          // The renderer writes a numeric reference as its character, a named one as written.
          const named = m[3] !== undefined;
          for (const ch of decoded.split('')) out.push({ ch, end: stop, from: p, to: stop, entity: named });
          p = stop - 1;
          continue;
        }
      }
    }
    out.push({ ch: source[p], end: p + 1, from: p, to: p + 1 });
  }
}

function walk(source: string, nodes: InlineNode[], out: Piece[]): void {
  for (const n of nodes) {
    switch (n.type) {
      case 'text':
        textPieces(source, n.start, n.end, out);
        break;
      case 'escape':
        out.push({ ch: source.slice(n.innerStart, n.innerEnd), end: n.end, from: n.start, to: n.end });
        break;
      case 'codespan': {
        out.push(null);
        const text = (n.token as { text?: string }).text ?? '';
        for (let i = 0; i < text.length; i++) {
          const at = n.innerStart + i;
          out.push({ ch: text[i], end: at + 1, from: at, to: at + 1 });
        }
        out.push(null);
        break;
      }
      case 'br':
        out.push(null, { ch: '\n', end: n.end, from: n.start, to: n.end }, null);
        break;
      case 'image':
        out.push(null, { ch: IMAGE_UNIT, end: n.end, from: n.start, to: n.end }, null);
        break;
      case 'html':
        if (isImageTag(n.token.raw)) out.push(null, { ch: IMAGE_UNIT, end: n.end, from: n.start, to: n.end }, null);
        else if (/^<br\s*\/?>$/i.test(n.token.raw)) out.push(null, { ch: '\n', end: n.end, from: n.start, to: n.end }, null);
        else out.push(null);
        break;
      default: {
        out.push(null);
        walk(source, n.children, out);
        out.push(null);
      }
    }
  }
}

const FOOTNOTE = /^\[\^[^\]\s]+\]/;
const ESCAPABLE = new Set('\\`*_{}[]()#+-.!>|~'.split(''));

// A footnote mark "[^id]" shows its id; the "]" belongs to its last character.
function markFootnotes(pieces: Piece[]): Piece[] {
  const out: Piece[] = [];
  for (let i = 0; i < pieces.length; i++) {
    const p = pieces[i];
    if (p && p.ch === '[') {
      let run = '';
      for (let j = i; j < pieces.length && pieces[j] && !pieces[j]!.entity && run.length < 200; j++) {
        run += pieces[j]!.ch;
        if (pieces[j]!.ch === ']') break;
      }
      const m = FOOTNOTE.exec(run);
      if (m && m[0].length === run.length) {
        const close = i + run.length - 1;
        out.push(null);
        const group: [number, number] = [p.from, pieces[close]!.to];
        for (let j = i + 2; j < close; j++) out.push({ ...pieces[j]!, group });
        out[out.length - 1]!.end = pieces[close]!.end;
        out.push(null);
        i = close;
        continue;
      }
    }
    out.push(p);
  }
  return out;
}

// The renderer drops a backslash left in front of a character it could escape.
function dropEscapes(pieces: Piece[]): Piece[] {
  const out: Piece[] = [];
  for (let i = 0; i < pieces.length; i++) {
    const p = pieces[i];
    const next = pieces[i + 1];
    if (p && !p.entity && p.ch === '\\' && next && ESCAPABLE.has(next.ch) && (!next.entity || next.ch === '>')) {
      out.push({ ...next, from: p.from });
      i++;
      continue;
    }
    out.push(p);
  }
  return out;
}

export function shownUnits(parse: InlineParse): ShownUnits {
  const { source } = parse;
  if (parse.failed) {
    const ends = source.split('').map((_c, i) => i + 1);
    return { text: source, ends, owns: ends.map((e) => [e - 1, e]), groups: ends.map(() => undefined) };
  }
  const pieces: Piece[] = [];
  walk(source, parse.nodes, pieces);
  let text = '';
  const ends: number[] = [];
  const owns: [number, number][] = [];
  const groups: ([number, number] | undefined)[] = [];
  for (const p of dropEscapes(markFootnotes(pieces))) {
    if (!p) continue;
    for (let i = 0; i < p.ch.length; i++) {
      text += p.ch[i];
      ends.push(p.end);
      owns.push([p.from, p.to]);
      groups.push(p.group);
    }
  }
  return { text, ends, owns, groups };
}

/**
 * Where a caret at source offset `at` is seen: after shown unit `unit - 1`.
 * `places`: `at`, then the hidden markup after it, then the hidden markup
 * before it, every source offset the caret shows at, nearest first.
 */
export function caretPlaces(units: ShownUnits, at: number, sourceLength: number): { unit: number; places: number[] } {
  const { owns } = units;
  let unit = 0;
  while (unit < owns.length && owns[unit][1] <= at) unit++;
  const next = unit < owns.length ? owns[unit][0] : sourceLength;
  const previous = unit > 0 ? owns[unit - 1][1] : 0;
  const places = [at];
  for (let p = at + 1; p <= next; p++) places.push(p);
  for (let p = at - 1; p >= previous; p--) places.push(p);
  return { unit, places };
}
