// Where typed text goes in an inline source so that it shows as typed: at the
// caret when it does there, else in the hidden markup that follows it. A space
// typed at the end of a bold span shows only after its closing marker
// (`**new **` shows its stars).
import { parseInline } from './parseInline';
import { shownUnits } from './shownUnits';

const shown = (source: string) => shownUnits(parseInline(source)).text;

/** The source offset at or after `at` where `text` shows inserted in place; null when none does. */
export function placeTyped(source: string, at: number, text: string): number | null {
  const { text: before, owns } = shownUnits(parseInline(source));
  let unit = 0;
  while (unit < owns.length && owns[unit][1] <= at) unit++;
  const want = before.slice(0, unit) + text + before.slice(unit);
  const next = unit < owns.length ? owns[unit][0] : source.length;
  for (let p = at; p <= Math.max(at, next); p++) {
    if (shown(source.slice(0, p) + text + source.slice(p)) === want) return p;
  }
  return null;
}
