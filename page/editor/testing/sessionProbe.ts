// Test probe for random editing sessions, injected into a running editor (the
// harness in Chromium or the shipped page in the real window). It reads the
// store's blocks where the editor shows them under automation and checks the
// screen against a fresh render of every block's stored text.
import { hasLoneSurrogate } from '../inline/characters';
import type { Block } from '../model/block';
import { visibleBlocks } from '../model/blockTree';
import { isDefDesc, stripDefMarker } from '../inline/inlineText';
import { markdownToBlocks } from '../markdown/markdownReader';
import { blocksToMarkdown } from '../markdown/markdownWriter';
import { documentText } from '../markdown/documentWriter';
import { screenOffsetAt, screenText } from './screenUnits';
import { renderInline } from '../inline/inlineDom';
import { parseInline } from '../inline/parseInline';
import { shownUnits } from '../inline/inlineView';

export function storeBlocks(): Block[] {
  return window.__oradelEditorStore?.blocks ?? [];
}

/** The blocks in the writer's form: the sessions' own model of the document. */
export function storeMarkdown(): string {
  return blocksToMarkdown(storeBlocks());
}

/** The document's text as a save writes it (the file's own text of untouched blocks). */
export function storeDocument(): string {
  return documentText({ blocks: storeBlocks(), source: window.__oradelEditorStore?.source ?? null });
}

/** The rows on screen, in document order. */
function rows(): HTMLElement[] {
  return Array.from(document.querySelectorAll<HTMLElement>('.editor [data-block-id]'));
}

function own(row: Element, el: Element | null): boolean {
  return !!el && el.closest('[data-block-id]') === row;
}

/** The row's editable text element (its own, not a nested row's), or its block element. */
export function rowText(row: Element): HTMLElement | null {
  const text = Array.from(row.querySelectorAll<HTMLElement>('.block__text')).find((el) => own(row, el));
  return text ?? Array.from(row.querySelectorAll<HTMLElement>('.block')).find((el) => own(row, el)) ?? null;
}

// Tags and text, attributes left out (image addresses differ per host).
function structure(node: Node): string {
  let out = '';
  for (let c = node.firstChild; c; c = c.nextSibling) {
    if (c.nodeType === Node.TEXT_NODE) out += (c as Text).data;
    else if (c.nodeType === Node.ELEMENT_NODE) {
      const tag = c.nodeName.toLowerCase();
      out += tag === 'img' || tag === 'br' ? `<${tag}>` : `<${tag}>${structure(c)}</${tag}>`;
    }
  }
  return out;
}

function fresh(nodes: DocumentFragment): string {
  const div = document.createElement('div');
  div.append(nodes);
  return structure(div);
}

function shownText(block: Block): string {
  return block.type === 'p' && isDefDesc(block.content) ? stripDefMarker(block.content) : block.content;
}

/** What the block shows when nobody edits it. */
function renderedText(block: Block): string {
  if (block.type === 'code') return block.content;
  const div = document.createElement('div');
  div.append(renderInline(shownText(block)));
  return screenText(div);
}

/** The link addresses and image sources the block shows, in order. */
function shownAddresses(block: Block): string[] {
  if (block.type === 'code' || block.type === 'table') return [];
  const div = document.createElement('div');
  div.append(renderInline(shownText(block)));
  return [...div.querySelectorAll('a[href], img')].map(
    (el) => `${el.nodeName === 'A' ? 'link' : 'image'} ${el.getAttribute(el.nodeName === 'A' ? 'href' : 'src')}`,
  );
}

/** Shown offsets with hidden markup right before or after them (where a delete meets a marker). */
function markupEdges(block: Block): number[] {
  if (block.type === 'code' || block.type === 'table') return [];
  const source = shownText(block);
  const { owns } = shownUnits(parseInline(source));
  const edges: number[] = [];
  for (let k = 0; k <= owns.length; k++) {
    const before = k === 0 ? 0 : owns[k - 1][1];
    const after = k === owns.length ? source.length : owns[k][0];
    const wide = (j: number) => j >= 0 && j < owns.length && owns[j][1] - owns[j][0] > 1;
    if (before !== after || wide(k) || wide(k - 1)) edges.push(k);
  }
  return edges;
}

function checkRow(row: HTMLElement, block: Block, problems: string[]): void {
  const where = `row ${rows().indexOf(row)} (${block.type} ${JSON.stringify(block.content)})`;
  if (block.type === 'divider') return;
  if (block.type === 'table') {
    const cells = Array.from(row.querySelectorAll('th, td'));
    const want = (block.rows ?? []).flat();
    if (cells.length !== want.length) problems.push(`${where}: ${cells.length} cells shown, ${want.length} stored`);
    cells.forEach((cell, i) => {
      const focused = document.activeElement === cell && cell.textContent === want[i];
      if (!focused && structure(cell) !== fresh(renderInline(want[i] ?? ''))) {
        problems.push(`${where}: cell ${i} shows ${JSON.stringify(structure(cell))}, stored ${JSON.stringify(want[i])}`);
      }
    });
    return;
  }
  const el = rowText(row);
  if (!el) {
    problems.push(`${where}: no text element`);
    return;
  }
  if (block.type === 'code') {
    if (el.textContent !== block.content) problems.push(`${where}: shows ${JSON.stringify(el.textContent)}`);
    return;
  }
  // The source as text is the face of the block being edited, and only of it.
  const raw = showsSource(el, block);
  const shown = structure(el).replace(/<br>$/, '');
  if (!raw && shown !== fresh(renderInline(shownText(block)))) {
    problems.push(
      `${where}: shows ${JSON.stringify(shown)}, a fresh render ${JSON.stringify(fresh(renderInline(shownText(block))))}`,
    );
  }
}

// The focused element shows the source being edited; the editor tells its face,
// since a source without markup reads as its rendered text.
function showsSource(el: HTMLElement, block: Block): boolean {
  if (document.activeElement !== el || el.textContent !== block.content) return false;
  return window.__oradelEditorFace?.(el) !== 'rendered';
}

const TRIMMED: ReadonlySet<Block['type']> = new Set(['p', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'ul', 'ol', 'todo']);

// What the reader is documented to give back for a written block: no empty
// paragraph, text blocks and table cells without blanks at their ends, an
// empty marker line as a paragraph of the marker (the trailing blank is
// compared away).
function asReadBack(blocks: Block[]): Block[] {
  return blocks
    .filter((b) => !(b.type === 'p' && b.content.trim() === ''))
    .map((b) => {
      if (b.type === 'toggle') return { ...b, children: asReadBack(b.children ?? []) };
      if (b.type === 'table') return { ...b, rows: b.rows?.map((row) => row.map((cell) => cell.trim())) };
      if (TRIMMED.has(b.type)) return { ...b, content: b.content.trim() };
      return b;
    });
}

const trimLines = (text: string) =>
  text
    .split('\n')
    .map((l) => l.trimEnd())
    .join('\n');

export interface Snapshot {
  markdown: string;
  /** Per row: the text it shows, as units (U+FFFC per image, "\n" per line break). */
  texts: string[];
  /** Per row: the text its stored content shows when rendered. */
  rendered: string[];
  /** Per row: the element showed the source (being edited). */
  raw: boolean[];
  /** Per row: its block's type. */
  types: string[];
  /** Per row: the link addresses and image sources its stored content shows. */
  addresses: string[][];
  /** Per row: shown offsets beside hidden markup. */
  edges: number[][];
  /** The document selection inside one row's text: row and unit offsets, anchor ordered first. */
  selection: { row: number; start: number; end: number } | null;
  /** Shown characters before the selection's start, on either face. */
  caretShown: number | null;
  cross: string | null;
  /** A selection across rows (the page's drawn one, else the browser's): its ends as [row, unit offset]. */
  across: { first: [number, number]; last: [number, number] } | null;
  /** Per row: how many rows hold it (a toggle's child is 1 deep). */
  depths: number[];
  problems: string[];
}

function selectionIn(list: HTMLElement[]): Snapshot['selection'] {
  const sel = window.getSelection();
  if (!sel || sel.rangeCount === 0) return null;
  const range = sel.getRangeAt(0);
  for (let i = 0; i < list.length; i++) {
    const el = rowText(list[i]);
    if (!el || !el.contains(range.startContainer) || !el.contains(range.endContainer)) continue;
    // A selection left in a row without the focus shows no caret and takes no key
    // (WebKit keeps it where it was when a click selects an image in another row).
    if (!el.contains(document.activeElement)) return null;
    return {
      row: i,
      start: screenOffsetAt(el, range.startContainer, range.startOffset),
      end: screenOffsetAt(el, range.endContainer, range.endOffset),
    };
  }
  return null;
}

function rowPoint(list: HTMLElement[], node: Node, offset: number, atEnd: boolean): [number, number] | null {
  const i = list.findIndex((row) => {
    const el = rowText(row);
    return !!el && el.contains(node);
  });
  if (i < 0) return null;
  const el = rowText(list[i])!;
  if (node === el && atEnd && offset === el.childNodes.length) return [i, screenText(el).replace(/\n$/, '').length];
  return [i, screenOffsetAt(el, node, offset)];
}

// The drawn selection counts the characters of text nodes; the rows' texts count an image as one unit too.
function unitOfTextOffset(row: HTMLElement, offset: number): number {
  const el = rowText(row);
  if (!el) return offset;
  const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
  let left = offset;
  for (let n = walker.nextNode() as Text | null; n; n = walker.nextNode() as Text | null) {
    if (left <= n.length) return screenOffsetAt(el, n, left);
    left -= n.length;
  }
  return screenText(el).replace(/\n$/, '').length;
}

function acrossIn(list: HTMLElement[]): Snapshot['across'] {
  // The page's drawn selection names its ends even in rows without text (a divider).
  const drawn = window.__oradelCrossSelection?.();
  if (drawn) {
    const row = (id: string) => list.findIndex((r) => r.getAttribute('data-block-id') === id);
    const [f, l] = [row(drawn.first.blockId), row(drawn.last.blockId)];
    if (f < 0 || l < 0 || f === l) return null;
    return { first: [f, unitOfTextOffset(list[f], drawn.first.offset)], last: [l, unitOfTextOffset(list[l], drawn.last.offset)] };
  }
  const sel = window.getSelection();
  if (!sel || sel.rangeCount === 0 || sel.isCollapsed) return null;
  const r = sel.getRangeAt(0);
  const first = rowPoint(list, r.startContainer, r.startOffset, false);
  const last = rowPoint(list, r.endContainer, r.endOffset, true);
  return first && last && first[0] !== last[0] ? { first, last } : null;
}

/**
 * Whether the rows on screen are the stored blocks in their order. A long
 * document builds its top-level rows as they come near the screen: a run of
 * them not built stands as one gap; a built row holds all of its own rows.
 */
function builtAsStored(blocks: Block[], list: HTMLElement[]): boolean {
  const column = list[0]?.parentElement;
  if (!column) return blocks.length === 0;
  const tops = Array.from(column.children).filter(
    (el) => el.hasAttribute('data-block-id') || el.classList.contains('editor__gap'),
  );
  let next = 0;
  let counted = 0;
  let afterGap = false;
  for (const el of tops) {
    if (el.classList.contains('editor__gap')) {
      afterGap = true;
      continue;
    }
    const id = el.getAttribute('data-block-id');
    let at = next;
    // Only a gap stands for blocks not built.
    if (afterGap) while (at < blocks.length && blocks[at].id !== id) at++;
    if (at >= blocks.length || blocks[at].id !== id || (afterGap && at === next)) return false;
    const own = list.filter((r) => r === el || el.contains(r)).map((r) => r.getAttribute('data-block-id'));
    if (
      own.join() !==
      visibleBlocks([blocks[at]])
        .map((b) => b.id)
        .join()
    )
      return false;
    counted += own.length;
    next = at + 1;
    afterGap = false;
  }
  return counted === list.length && (next === blocks.length || afterGap);
}

/** Everything the session checker compares, with the problems found on screen now. */
export function snapshot(): Snapshot {
  const blocks = storeBlocks();
  const problems: string[] = [];
  const list = rows();
  const visible = visibleBlocks(blocks);
  const ids = list.map((r) => r.getAttribute('data-block-id'));
  if (!builtAsStored(blocks, list)) {
    problems.push(`rows on screen ${JSON.stringify(ids)} are not the stored blocks ${JSON.stringify(visible.map((b) => b.id))}`);
  }
  const byId = new Map(visible.map((b) => [b.id, b]));
  const texts: string[] = [];
  const rendered: string[] = [];
  const raw: boolean[] = [];
  const types: string[] = [];
  const addresses: string[][] = [];
  const edges: number[][] = [];
  for (const row of list) {
    const block = byId.get(row.getAttribute('data-block-id') ?? '');
    types.push(block?.type ?? '');
    addresses.push(block ? shownAddresses(block) : []);
    edges.push(block ? markupEdges(block) : []);
    const el = rowText(row);
    texts.push(el && block?.type !== 'table' ? screenText(el).replace(/\n$/, '') : '');
    rendered.push(block && block.type !== 'table' ? renderedText(block) : '');
    raw.push(!!el && !!block && block.type !== 'code' && showsSource(el, block));
    if (block) checkRow(row, block, problems);
  }
  const markdown = blocksToMarkdown(blocks);
  if (hasLoneSurrogate(markdown)) problems.push(`the document holds half of a character: ${JSON.stringify(markdown)}`);
  const back = blocksToMarkdown(markdownToBlocks(markdown));
  if (trimLines(back) !== trimLines(blocksToMarkdown(asReadBack(blocks)))) {
    problems.push(`written and read back differs: ${JSON.stringify(markdown)} → ${JSON.stringify(back)}`);
  }
  let cross: string | null = null;
  try {
    const h = CSS.highlights?.get('editor-cross-select');
    const r = h ? (h.values().next().value as Range | undefined) : undefined;
    cross = r ? r.toString() : null;
  } catch {
    cross = null;
  }
  const selection = selectionIn(list);
  let caretShown: number | null = selection?.start ?? null;
  if (selection && raw[selection.row]) {
    const content = byId.get(list[selection.row].getAttribute('data-block-id') ?? '')?.content ?? '';
    const prefix = content.length - shownText({ type: types[selection.row], content } as Block).length;
    const { owns } = shownUnits(parseInline(content.slice(prefix)));
    caretShown = owns.filter(([, end]) => end <= selection.start - prefix).length;
  }
  const depths = list.map((row) => {
    let d = 0;
    for (let p = row.parentElement?.closest('[data-block-id]'); p; p = p.parentElement?.closest('[data-block-id]')) d++;
    return d;
  });
  const across = acrossIn(list);
  return { markdown, texts, rendered, raw, types, addresses, edges, selection, caretShown, cross, across, depths, problems };
}

/** The viewport point where a click puts the caret before unit `unit` of row `row`'s text (its end when past it). */
export function pointAt(row: number, unit: number): { x: number; y: number } | null {
  const r = rows()[row];
  const el = r && rowText(r);
  if (!el) return null;
  el.scrollIntoView({ block: 'center' });
  const text = screenText(el);
  const box = el.getBoundingClientRect();
  if (text.length === 0) return { x: Math.round(box.left + 2), y: Math.round(box.top + box.height / 2) };
  const at = Math.min(Math.max(unit, 0), text.length);
  const range = document.createRange();
  const pick = (u: number): DOMRect | null => {
    const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT | NodeFilter.SHOW_ELEMENT);
    let acc = 0;
    for (let n = walker.nextNode(); n; n = walker.nextNode()) {
      if (n.nodeType === Node.TEXT_NODE) {
        const len = (n as Text).length;
        if (u < acc + len) {
          range.setStart(n, u - acc);
          range.setEnd(n, u - acc + 1);
          return range.getBoundingClientRect();
        }
        acc += len;
      } else if (n.nodeName === 'IMG' || n.nodeName === 'BR') {
        if (u === acc) return (n as Element).getBoundingClientRect();
        acc += 1;
      }
    }
    return null;
  };
  const before = at < text.length ? pick(at) : null;
  if (before && before.width > 0 && text[at] !== '\n')
    return { x: Math.round(before.left + 1), y: Math.round(before.top + before.height / 2) };
  const prev = at > 0 ? pick(at - 1) : null;
  if (prev && prev.width > 0) return { x: Math.round(prev.right - 1), y: Math.round(prev.top + prev.height / 2) };
  return { x: Math.round(box.left + 2), y: Math.round(box.top + box.height / 2) };
}

/** Centre of the nth visible element matching `css` (menus, grips, cells). */
export function centreOf(css: string, nth = 0): { x: number; y: number } | null {
  const el = Array.from(document.querySelectorAll(css)).filter((e) => e.getClientRects().length > 0)[nth];
  if (!el) return null;
  el.scrollIntoView({ block: 'center' });
  const box = el.getBoundingClientRect();
  return { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) };
}

/**
 * A point where a press reaches the element itself: its centre, else the first
 * uncovered point of a grid over it; `covered` when something floats over all of it.
 */
export function pressPointOf(css: string, nth = 0): { x: number; y: number; covered?: true } | null {
  const centre = centreOf(css, nth);
  if (!centre) return null;
  const el = Array.from(document.querySelectorAll(css)).filter((e) => e.getClientRects().length > 0)[nth];
  const reaches = (x: number, y: number) => {
    const hit = document.elementFromPoint(x, y);
    return !!hit && el.contains(hit);
  };
  if (reaches(centre.x, centre.y)) return centre;
  const box = el.getBoundingClientRect();
  for (let i = 1; i < 5; i++) {
    for (let j = 1; j < 5; j++) {
      const x = Math.round(box.left + (box.width * i) / 5);
      const y = Math.round(box.top + (box.height * j) / 5);
      if (reaches(x, y)) return { x, y };
    }
  }
  return { ...centre, covered: true };
}

/** What an inline markdown line shows, and the links and images it shows. */
export function shownLine(markdown: string): { text: string; addresses: string[] } {
  const block = { id: 'shown', type: 'p', content: markdown } as Block;
  return { text: renderedText(block), addresses: shownAddresses(block) };
}

/** Markdown as a file holding it reads and is written again. */
export function readAndWritten(markdown: string): string {
  return blocksToMarkdown(markdownToBlocks(markdown));
}
