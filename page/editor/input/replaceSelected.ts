// Typing, deleting or cutting over a selection inside one block. On the rendered
// face the markers are hidden, so the selected part of the source is replaced by
// the rule of `replaceSelection` and markup the selection cuts through stays
// balanced (the browser's own edit would drop one marker and keep the other).
// Typed text goes where the first replaced character stood, inside its markup.
// On the source face every character is seen, so exactly the selected ones go.
import { selectionSurface, sourceOffsetAt, surfaceOf } from '../surface/editingSurface';
import { sourceOnScreen, switchToRaw } from '../surface/blockWriter';
import { faceOfSelection, firstSelectedAt, type Face } from './faceEdit';
import { parseInline } from '../inline/parseInline';
import { markupSpans } from '../inline/markupSpans';
import { shownUnits } from '../inline/inlineView';
import { placeTyped } from '../inline/placeTyped';
import { oneStep } from '../model/oneStep';
import type { EditorRuntime } from '../model/runtime';
import { replaceSelection } from '../inline/selectionReplace';
import { storeText } from './syncBlockText';
import { editKeepingLiterals } from '../inline/keepLiterals';

const INSERTS = new Set(['insertText', 'insertReplacementText']);

// A drag's deletion belongs to the drop that moves the text.
function typedText(e: InputEvent): string | null {
  if (e.inputType === 'deleteByDrag') return null;
  if (e.inputType.startsWith('delete')) return '';
  if (!INSERTS.has(e.inputType)) return null;
  return e.data ?? e.dataTransfer?.getData('text/plain') ?? null;
}

// The typed text keeps the marks around it only where it shows as typed there: a
// space over an italic word at a block's start would give `* *`, typed text over
// the end of one italic span and the start of the next `*H**[EW](u) no*`.
function showsReplaced(face: Face, content: string, text: string): boolean {
  const before = shownUnits(parseInline(face.source)).text;
  const [a, b] = [Math.min(face.start, face.end), Math.max(face.start, face.end)];
  return shownUnits(parseInline(content.slice(face.prefix))).text === before.slice(0, a) + text + before.slice(b);
}

// Source [from, to) grown over the markers of markup it empties: the stars of
// `*one*` go with the replaced word, else they would show as text.
function withEmptiedMarkup(source: string, from: number, to: number): [number, number] {
  const spans = markupSpans(parseInline(source)).filter((s) => !s.atomic);
  for (let grown = true; grown;) {
    grown = false;
    for (const s of spans)
      if (from <= s.innerStart && s.innerEnd <= to && (s.start < from || s.end > to)) {
        [from, to] = [Math.min(from, s.start), Math.max(to, s.end)];
        grown = true;
      }
  }
  return [from, to];
}

/** Makes the edit of `e` when it replaces a selection inside one block; false when it does not. */
export function replaceSelected(rt: EditorRuntime, e: InputEvent): boolean {
  const text = typedText(e);
  const sel = window.getSelection();
  if (text === null || !sel || sel.rangeCount === 0 || sel.isCollapsed) return false;
  const el = selectionSurface();
  const surface = el ? surfaceOf(el) : undefined;
  const id = el?.closest('[data-block-id]')?.getAttribute('data-block-id');
  if (!el || !surface || surface.literal || !id) return false;
  const sourceShown = sourceOnScreen(el);
  // Typed text takes the markup of the first replaced character, where it shows as typed there.
  const face = sourceShown || text === '' ? null : faceOfSelection();
  const markedAt = firstSelectedAt(face);
  if (!switchToRaw(el)) return false;
  e.preventDefault();
  const range = sel.getRangeAt(0);
  const source = el.textContent ?? '';
  const from = sourceOffsetAt(el, range.startContainer, range.startOffset);
  const to = sourceOffsetAt(el, range.endContainer, range.endOffset);
  let done = sourceShown
    ? { content: source.slice(0, from) + text + source.slice(to), caret: from + text.length }
    : replaceSelection(source, from, to, text, markedAt ?? undefined);
  if (face?.rendered && !showsReplaced(face, done.content, text)) {
    // The selection deleted, the text goes where it shows as typed beside the caret.
    const cut = replaceSelection(source, from, to, '');
    const p = placeTyped(cut.content.slice(face.prefix), cut.caret - face.prefix, text);
    if (p !== null) {
      const at = face.prefix + p;
      done = { content: cut.content.slice(0, at) + text + cut.content.slice(at), caret: at + text.length };
    }
  }
  if (face?.rendered && !showsReplaced(face, done.content, text)) {
    // Stars shown as text that the typed text would pair (`**`x`**one` → `**`x`** `) are escaped.
    const before = shownUnits(parseInline(face.source)).text;
    const [a, b] = [Math.min(face.start, face.end), Math.max(face.start, face.end)];
    const p = face.prefix;
    const [f, t] = withEmptiedMarkup(face.source, from - p, to - p);
    const kept = editKeepingLiterals(face.source, f, t, text, before.slice(0, a) + text + before.slice(b));
    if (kept) done = { content: source.slice(0, p) + kept.content, caret: p + kept.caret };
  }
  const { content, caret } = done;
  const store = () => storeText(rt, id, content, { offset: caret, face: 'source' });
  // A cut is a step of its own, never merged into the typing around it.
  if (e.inputType === 'deleteByCut') oneStep(rt.api(), store);
  else store();
  return true;
}
