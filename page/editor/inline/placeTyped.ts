// Where typed text goes in an inline source so that it shows as typed: at the
// caret when it does there, else in the hidden markup beside it. A space
// typed at the end of a bold span shows only after its closing marker
// (`**new **` shows its stars).
import { parseInline } from './parseInline';
import { shownUnits } from './shownUnits';

const shown = (source: string) => shownUnits(parseInline(source)).text;

/** The source offset about `at`, among hidden markup only, where `text` shows inserted in place; null when none does. */
export function placeTyped(source: string, at: number, text: string): number | null {
  const { text: before, owns } = shownUnits(parseInline(source));
  let unit = 0;
  while (unit < owns.length && owns[unit][1] <= at) unit++;
  const want = before.slice(0, unit) + text + before.slice(unit);
  const next = unit < owns.length ? owns[unit][0] : source.length;
  const previous = unit > 0 ? owns[unit - 1][1] : 0;
  // The caret, then the hidden markup after it, then the hidden markup before it.
  const places = [at];
  for (let p = at + 1; p <= next; p++) places.push(p);
  for (let p = at - 1; p >= previous; p--) places.push(p);
  return places.find((p) => shown(source.slice(0, p) + text + source.slice(p)) === want) ?? null;
}
