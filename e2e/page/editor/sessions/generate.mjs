// Seeded documents and editing sessions: every block type, nesting and inline
// markup, and the steps a person takes. Steps name rows and characters by
// numbers that the runner fits to the document on screen at that moment.

/** A small fast generator of numbers in [0, 1) from a 32-bit seed (mulberry32). */
export function random(seed) {
  let a = seed >>> 0;
  const next = () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const int = (n) => Math.floor(next() * n);
  const pick = (list) => list[int(list.length)];
  // [weight, value] pairs.
  const weighted = (pairs) => {
    let r = next() * pairs.reduce((s, [w]) => s + w, 0);
    for (const [w, v] of pairs) if ((r -= w) < 0) return v;
    return pairs[pairs.length - 1][1];
  };
  return { next, int, pick, weighted };
}

const WORDS = ['alpha', 'beta', 'gamma', 'delta', 'one', 'two', 'red', 'sky', 'note', 'plan', 'Zoe', 'x1'];
// Characters of more than one UTF-16 unit: emoji, a ZWJ sequence, a flag, a skin tone,
// CJK Extension B, and letters with combining marks.
const WIDE = ['👍', 'hi👩‍💻', '🇩🇪', '👍🏽ok', '𠀀字', 'cafe\u0301', 'n\u0303o', '粗体', 'a😀b'];

function inline(rng, words = 1 + rng.int(4)) {
  const parts = [];
  for (let i = 0; i < words; i++) {
    const w = rng.next() < 0.2 ? rng.pick(WIDE) : rng.pick(WORDS);
    parts.push(
      rng.weighted([
        [6, w],
        [1, `**${w}**`],
        [1, `*${w}*`],
        [1, `\`${w}\``],
        [1, `~~${w}~~`],
        [1, `[${w}](https://example.test/${w})`],
        [0.4, '![pic](x.png)'],
        [0.4, `\\*${w}`],
        [0.5, `**${w} *${rng.pick(WORDS)}***`],
      ]),
    );
  }
  return parts.join(' ');
}

function block(rng, depth) {
  return rng.weighted([
    [5, () => inline(rng)],
    [1, () => `${'#'.repeat(1 + rng.int(3))} ${inline(rng, 1 + rng.int(2))}`],
    [2, () => listItems(rng, '* ')],
    [1, () => listItems(rng, '1. ')],
    [1, () => `- [${rng.pick([' ', 'x'])}] ${inline(rng, 2)}`],
    [1, () => `> ${inline(rng)}`],
    [0.5, () => `<aside>${inline(rng, 2)}</aside>`],
    [1, () => '```\n' + `${rng.pick(WORDS)} = 1;\n${rng.pick(WORDS)}()` + '\n```'],
    [0.5, () => '---'],
    [0.6, () => `| ${rng.pick(WORDS)} | ${inline(rng, 1)} |\n|---|---|\n| ${inline(rng, 1)} | ${rng.pick(WORDS)} |`],
    [depth === 0 ? 0.7 : 0, () => `<details open>\n<summary>${inline(rng, 2)}</summary>\n\n${block(rng, 1)}\n\n</details>`],
  ])();
}

function listItems(rng, marker) {
  const items = [`${marker}${inline(rng, 2)}`];
  if (rng.next() < 0.4) items.push(`    ${marker}${inline(rng, 1)}`);
  if (rng.next() < 0.5) items.push(`${marker}${inline(rng, 2)}`);
  return items.join('\n\n');
}

export function generateDocument(rng, blocks = 3 + rng.int(4)) {
  return Array.from({ length: blocks }, () => block(rng, 0)).join('\n\n');
}

const PREFIXES = ['# ', '## ', '* ', '- ', '1. ', '[] ', '> ', '" ', '```', '---'];
const TYPED = ['x', 'Hi', 'new ', ' word', 'q'];
const PASTES = ['pasted', 'two\nlines', 'a\nb\nc', '**bold** text'];
const MENU_TYPES = ['p', 'h1', 'h2', 'ul', 'ol', 'todo', 'toggle', 'quote', 'callout', 'code'];

// Unresolved numbers: the runner takes them modulo what is on screen.
const place = (rng) => [rng.int(1000), rng.int(1000)];

const FORMAT = ['Control+KeyB', 'Control+KeyI'];
const WORD_DELETES = ['Control+Backspace', 'Control+Delete'];
const SHIFT_ARROWS = ['Shift+ArrowDown', 'Shift+ArrowUp'];
// Punctuation, ASCII and CJK, that is no markup of its own.
const PUNCTUATION = ["'", ',', '.', '?', '，', '。', '、'];

/**
 * One step a person takes, in the typing table's vocabulary, or one of two
 * clipboard rounds the runner checks as a whole: { cutBack } is Ctrl+X and
 * Ctrl+V at once, { copyTo: place } Ctrl+C, a click there and Ctrl+V.
 */
export function generateStep(rng) {
  return rng.weighted([
    // `edge`: the runner puts the place beside hidden markup of the row.
    [1.5, () => [{ click: place(rng), edge: true }, { press: rng.pick(['Backspace', 'Delete']) }]],
    [1, () => [{ dblclick: place(rng), edge: true }, { type: rng.pick(['NEW', 'z']) }]],
    [1, () => [{ dblclick: place(rng), edge: true }, { press: rng.pick(FORMAT) }]],
    [1, () => [{ drag: [place(rng), place(rng)], edge: true }, { press: rng.pick(FORMAT) }]],
    // `wide`: the runner puts the place beside a character of more than one unit.
    [1.5, () => [{ click: place(rng), wide: true }, { press: rng.pick(['Backspace', 'Delete']) }]],
    [1, () => [{ click: place(rng), edge: rng.next() < 0.7 }, { press: rng.pick(WORD_DELETES) }]],
    [1, () => [{ click: place(rng), edge: true }, { type: rng.pick(PUNCTUATION) }]],
    [1, () => [{ press: 'Enter' }, { type: rng.pick(['Q', 'new']) }]],
    // Selections carried past a block by keys, then acted on.
    [1, () => [{ click: place(rng) }, { press: rng.pick(SHIFT_ARROWS) }, { press: rng.pick([...SHIFT_ARROWS, 'Control+KeyC', 'Backspace']) }]],
    [0.5, () => [{ press: 'Control+KeyA' }, { press: 'Control+KeyA' }, { press: rng.pick(['Control+KeyC', 'ArrowDown']) }]],
    [4, () => ({ click: place(rng) })],
    [1, () => ({ dblclick: place(rng) })],
    [2, () => ({ drag: [place(rng), place(rng)] })],
    [1, () => ({ drag: [place(rng), 'same'] })],
    [1, () => ({ select: 1 + rng.int(6) })],
    [4, () => ({ type: rng.pick(TYPED) })],
    [1, () => ({ type: rng.pick(PREFIXES), home: true })],
    [3, () => ({ press: rng.pick(['Enter', 'Backspace', 'Delete', 'Backspace', 'ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Home', 'End']) })],
    [1, () => ({ press: rng.pick(['Tab', 'Shift+Tab']) })],
    [1, () => ({ press: rng.pick(['Control+KeyB', 'Control+KeyI']) })],
    [1.5, () => ({ press: rng.pick(['Control+KeyX', 'Control+KeyC', 'Control+KeyV', 'Control+KeyC']) })],
    [1, () => ({ cutBack: true })],
    [1, () => ({ copyTo: place(rng) })],
    [1, () => ({ press: rng.pick(['Control+KeyZ', 'Control+KeyY']) })],
    [1, () => ({ paste: rng.pick(PASTES) })],
    [0.7, () => ({ menu: [rng.pick(['add', 'grip']), rng.int(1000), rng.pick(MENU_TYPES)] })],
  ])();
}

export function generateSession(seed, steps = 24) {
  const rng = random(seed);
  const markdown = generateDocument(rng);
  const list = [];
  while (list.length < steps) list.push(...[generateStep(rng)].flat());
  return { seed, markdown, steps: list.slice(0, steps) };
}
