// Where typed text goes in an inline source so that it shows as typed: at the
// caret when it does there, else in the hidden markup beside it. A space
// typed at the end of a bold span shows only after its closing marker
// (`**new **` shows its stars). Where no place does, the stars shown as text
// beside it are escaped, else the markup is written anew; the user's own
// markup stays as written wherever it can.
import { rewriteTyped } from './canonicalInline';
import { editKeepingLiterals, type Kept } from './keepLiterals';
import { parseInline } from './parseInline';
import { shownMarks, showsEdited } from './shownMarks';
import { caretPlaces, shownUnits } from './inlineView';

const shown = (source: string) => shownUnits(parseInline(source)).text;

/**
 * The source offset about `at`, among hidden markup only, where `text` shows
 * inserted in place, the rest keeping its marks; else where it shows so at
 * least as text; null when nowhere does.
 */
export function placeTyped(source: string, at: number, text: string): number | null {
  const units = shownUnits(parseInline(source));
  const { unit, places } = caretPlaces(units, at, source.length);
  const want = units.text.slice(0, unit) + text + units.text.slice(unit);
  const marks = shownMarks(source);
  const typed = (p: number) => source.slice(0, p) + text + source.slice(p);
  return (
    places.find((p) => showsEdited(marks, unit, unit, text, typed(p), undefined, true)) ??
    places.find((p) => shown(typed(p)) === want) ??
    null
  );
}

/**
 * `source` with `text` typed at source offset `at` as seen: shown inserted
 * there, everything else shown as before with its marks (an address written
 * as text links as the text then reads); null when no markup shows it so.
 */
export function typeAsSeen(source: string, at: number, text: string): Kept | null {
  const units = shownUnits(parseInline(source));
  const { unit } = caretPlaces(units, at, source.length);
  const before = units.text;
  const marks = shownMarks(source);
  const keeps = (kept: Kept | null, asIs = false): kept is Kept =>
    kept !== null && showsEdited(marks, unit, unit, text, kept.content, undefined, asIs);
  const place = placeTyped(source, at, text);
  const placed =
    place === null ? null : { content: source.slice(0, place) + text + source.slice(place), caret: place + text.length };
  if (keeps(placed, true)) return placed;
  const escaped = editKeepingLiterals(source, at, at, text, before.slice(0, unit) + text + before.slice(unit));
  if (keeps(escaped)) return escaped;
  // Typed into an address written as text, the link goes as the text reads.
  return rewriteTyped(source, at, text) ?? (keeps(escaped, true) ? escaped : rewriteTyped(source, at, text, true));
}
