// Edits that start on a block's rendered face, made by the editor on the
// stored text as the user sees it: the block then shows its source with the
// caret (or the selection) at the mapped place. The engine's own edit would act
// on hidden markers.
import { selectionSurface, sourceOffsetAt, surfaceOf, type Surface } from '../surface/editingSurface';
import { deleteShownRange, deleteSource, toggleMark, type Mark } from '../inline/faceEdits';
import { characterAt, wordAt } from '../inline/characters';
import { parseInline } from '../inline/parseInline';
import { caretPlaces, IMAGE_UNIT, shownUnits } from '../inline/inlineView';
import { faceView, shownOffsetAt } from '../inline/inlineDom';
import { deleteImage } from '../images/deleteImage';
import { oneStep } from '../model/oneStep';
import type { EditorRuntime } from '../model/runtime';
import { storeText } from './syncBlockText';

export interface Face {
  el: HTMLElement;
  surface: Surface;
  blockId: string;
  /** Source characters in front of the shown text (a definition marker). */
  prefix: number;
  /** The shown part of the source. */
  source: string;
  /** The selection in shown characters (rendered face) or source offsets (source face). */
  start: number;
  end: number;
  rendered: boolean;
}

/** The block element holding the whole selection, read on its face; null in a table, code or an unregistered element. */
export function faceOfSelection(): Face | null {
  const sel = window.getSelection();
  if (!sel || sel.rangeCount === 0) return null;
  const el = selectionSurface();
  const surface = el ? surfaceOf(el) : undefined;
  if (!el || !surface || surface.literal || el.closest('.block--table')) return null;
  const blockId = el.closest('[data-block-id]')?.getAttribute('data-block-id');
  if (!blockId) return null;
  const range = sel.getRangeAt(0);
  const full = surface.source();
  const prefix = surface.hiddenPrefix();
  const source = full.slice(prefix);
  if (surface.state !== 'rendered') {
    const start = sourceOffsetAt(el, range.startContainer, range.startOffset) - prefix;
    const end = sourceOffsetAt(el, range.endContainer, range.endOffset) - prefix;
    return start < 0 ? null : { el, surface, blockId, prefix, source, start, end, rendered: false };
  }
  // Only a face built from this source, untouched since, names its characters.
  if (!faceView(el, source)) return null;
  const start = shownOffsetAt(el, range.startContainer, range.startOffset);
  const end = shownOffsetAt(el, range.endContainer, range.endOffset);
  return { el, surface, blockId, prefix, source, start, end, rendered: true };
}

/** Shows `content` (the shown part of the source) as the block's source, stored as typing is. */
export function showEdited(rt: EditorRuntime, face: Face, content: string, from: number, to = from, own = false): void {
  const full = face.surface.source().slice(0, face.prefix) + content;
  const store = () => storeText(rt, face.blockId, full, { offset: face.prefix + from, to: face.prefix + to, face: 'source' });
  if (own) oneStep(rt.api(), store);
  else store();
}

// The shown characters a delete takes: one character, or one word, as seen; never across an image.
function shownRange(text: string, at: number, forward: boolean, word: boolean): [number, number] | null {
  const range = word ? wordAt(text, at, forward) : characterAt(text, at, forward);
  if (!range || !word) return range;
  const inside = text.slice(range[0], range[1]);
  if (!inside.includes(IMAGE_UNIT) || inside === IMAGE_UNIT) return range;
  return forward ? [at, at + Math.max(1, inside.indexOf(IMAGE_UNIT))] : [range[0] + inside.lastIndexOf(IMAGE_UNIT) + 1, at];
}

/**
 * Backspace or Delete (`word`: Ctrl+Backspace or Ctrl+Delete) with a collapsed
 * caret in a block: one character or one word as seen goes, and markup left
 * showing nothing goes with it. On the source face a character is one of the
 * source; a word is one of the shown text.
 */
export function deleteOnFace(rt: EditorRuntime, forward: boolean, word = false): boolean {
  const face = faceOfSelection();
  if (!face || face.start !== face.end || face.surface.locked()) return false;
  const units = shownUnits(parseInline(face.source));
  if (!face.rendered && !word) {
    // At an edge the block keys join blocks (or refuse to).
    const range = characterAt(face.source, face.start, forward);
    if (!range) return false;
    const done = deleteSource(face.source, range[0], range[1]);
    showEdited(rt, face, done.content, done.caret);
    return true;
  }
  const at = face.rendered ? face.start : caretPlaces(units, face.start, face.source.length).unit;
  const range = shownRange(units.text, at, forward, word);
  if (!range) return false;
  const done = deleteShownRange(face.source, range[0], range[1]);
  if (!done) return false;
  if ('image' in done) {
    const image = parseInline(face.source).images[done.image];
    const index = parseInline(face.surface.source()).images.findIndex((img) => img.start === image.start + face.prefix);
    if (index >= 0) void deleteImage(rt, face.blockId, index);
    return true;
  }
  showEdited(rt, face, done.content, done.caret);
  return true;
}

/** Source selection of a source face as shown characters: those wholly inside it. */
function unitsWithin(source: string, start: number, end: number): [number, number] {
  const { owns } = shownUnits(parseInline(source));
  let first = owns.findIndex(([from]) => from >= start);
  if (first < 0) first = owns.length;
  let last = first;
  while (last < owns.length && owns[last][1] <= end) last++;
  return [first, last];
}

/** Ctrl+B / Ctrl+I over the selection of a block; false where it does not apply. */
export function toggleOnFace(rt: EditorRuntime, mark: Mark): boolean {
  const face = faceOfSelection();
  if (!face || face.start === face.end) return false;
  const [from, to] = face.rendered ? [face.start, face.end] : unitsWithin(face.source, face.start, face.end);
  const done = toggleMark(face.source, from, to, mark);
  if (done) showEdited(rt, face, done.content, done.from, done.to, true);
  return true;
}

/** Where the first selected shown character of a rendered face stands in the whole source, or null. */
export function firstSelectedAt(face: Face | null): number | null {
  if (!face || !face.rendered || face.start === face.end) return null;
  const { owns } = shownUnits(parseInline(face.source));
  const own = owns[Math.min(face.start, face.end)];
  return own ? face.prefix + own[0] : null;
}
