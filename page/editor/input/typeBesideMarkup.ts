// The first key typed at a collapsed caret on a rendered face goes where it
// shows as typed (inline/placeTyped): a space at the end of a bold span lands
// after its closing marker, as the caret is seen after the span; where no
// place or escape keeps what the rest shows, the markup is written anew.
// Once the source is on screen, its markers are seen and typing goes where
// the caret is.
import { selectionSurface, sourceOffsetAt, surfaceOf } from '../surface/editingSurface';
import { sourceOnScreen } from '../surface/blockWriter';
import { typeAsSeen } from '../inline/placeTyped';
import type { EditorRuntime } from '../model/runtime';
import { storeText } from './syncBlockText';

// Markup characters typed are the user's own markup: they go where typed.
// Other punctuation goes where it shows as typed: a closing marker after
// punctuation and before a letter would not close (`*Bob'*s`).
const MARKUP = /[\\`*_~[\]()<>!#&|=+\-:\n]/;
const plain = (text: string) => !MARKUP.test(text);

/** Makes the typing of `e` itself where the engine's would not show as typed; false when it leaves it to the engine. */
export function typeBesideMarkup(rt: EditorRuntime, e: InputEvent): boolean {
  const text = e.inputType === 'insertText' ? e.data : null;
  const sel = window.getSelection();
  if (!text || !plain(text) || !sel || sel.rangeCount === 0 || !sel.isCollapsed) return false;
  const el = selectionSurface();
  const surface = el ? surfaceOf(el) : undefined;
  const id = el?.closest('[data-block-id]')?.getAttribute('data-block-id');
  if (!el || !surface || !id || surface.literal || surface.state !== 'raw' || sourceOnScreen(el)) return false;
  const source = el.textContent ?? '';
  if (source !== surface.source()) return false;
  const prefix = surface.hiddenPrefix();
  const at = sourceOffsetAt(el, sel.anchorNode!, sel.anchorOffset) - prefix;
  if (at < 0) return false;
  const own = source.slice(prefix);
  const kept = typeAsSeen(own, at, text);
  if (kept && kept.content === own.slice(0, at) + text + own.slice(at)) return false;
  e.preventDefault();
  if (!kept) {
    // No markup shows it there: the text stays as it is, its markdown shown with the caret where the key was typed.
    storeText(rt, id, source, { offset: prefix + at, face: 'source' });
    rt.showToast(rt.t('editor.typedNotPlaced'), 3000);
    return true;
  }
  storeText(rt, id, source.slice(0, prefix) + kept.content, { offset: prefix + kept.caret, face: 'source' });
  return true;
}
