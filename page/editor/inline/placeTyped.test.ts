import { describe, expect, it } from 'vitest';
import { parseInline } from './parseInline';
import { placeTyped, typeAsSeen } from './placeTyped';
import { shownUnits } from './inlineView';

// [source, caret (a source offset), typed, where it goes]
const CASES: [string, string, number, string, number | null][] = [
  ['a space at the end of a bold span goes after its closer', '**new**[1](u)', 5, ' ', 7],
  ['a space at the end of bold text before plain text', 'a **b**c', 5, ' ', 7],
  ['a letter at the end of a bold span stays inside it', '**new**[1](u)', 5, 'x', 5],
  ['a space inside bold text stays where typed', '**ne w**', 4, ' ', 4],
  ['a space at the end of nested emphasis leaves both', '**a *b*** c', 7, ' ', 9],
  ['a space at the end of the text', '**a**', 5, ' ', 5],
  ['a space before a code span closer', 'x `c` y', 4, ' ', 4],
  ['a letter after an intraword italic ending in a link goes inside it', 'be*ta [red](u)*', 15, 'H', 14],
];

describe('placeTyped', () => {
  it.each(CASES)('%s', (_name, source, at, text, expected) => {
    expect(placeTyped(source, at, text)).toBe(expected);
  });
});

// A letter or space typed on the rendered face at a shown offset: the source it
// leaves and what that shows; null where no markup shows it there.
const TYPED: [string, string, number, string, string | null, string | null][] = [
  // The user's markup stays as written wherever typing in place shows as typed.
  ['a letter inside bold', 'a **b** c', 3, 'x', 'a **bx** c', 'a bx c'],
  ['a space at the end of bold goes after its closer', 'a **b** c', 3, ' ', 'a **b**  c', 'a b  c'],
  ['underscores stay underscores', '__bold__ and _it_', 4, 'x', '__boldx__ and _it_', 'boldx and it'],
  [
    'a letter in link text beside a star',
    '[li*nk](http://u "t") **x*** y',
    2,
    'n',
    '[lin*nk](http://u "t") **x*** y',
    'lin*nk x* y',
  ],
  ['a letter before stars shown as text', 'snake_case *a**b**', 12, 'n', 'snake_case *an**b**', 'snake_case an**b*'],
  ['a space splits an address written as text', 'see www.x.io now', 7, ' ', 'see www .x.io now', 'see www .x.io now'],
  // Escaping the stars beside the caret is enough.
  ['after a star shown as text at the end of italic', '*a**b**', 5, 'n', '*a**b\\*n*', 'a**b*n'],
  ['between stars that would pair', '**a** b** c', 4, 'z', '**a** b*z\\* c', 'a b*z* c'],
  // No escape steers how marked pairs the runs: the markup is written anew.
  ['between stars beside hidden bold markers', '*a**l*****ta**', 3, 'n', '_a**l**\\*n\\*\\*ta\\*_', 'al*n**ta*'],
  [
    'the same with a link, an image, a tag, an entity and code before it',
    '[a](u "t") ![i](p.png) <b>c</b> &amp; `k` *a**l*****ta**',
    13,
    'n',
    '[a](u "t") ![i](p.png) <b>c</b> &amp; `k` _a**l**\\*n\\*\\*ta\\*_',
    'a \uFFFC c & k al*n**ta*',
  ],
  ['a space after bold run into italic', '**a***b**b***', 3, ' ', '**a***bb* \\*\\*', 'abb **'],
  ['a space between underscore runs', '_a____b__', 3, ' ', '*a\\_\\_ \\_\\_b*\\_', 'a__ __b_'],
  ['a space after bold written in underscores', '__b____*_', 1, ' ', '**b** \\_\\_\\*\\_', 'b __*_'],
  [
    'bold no star run can close inside italic is written as its tag',
    '*b**b**b*a*',
    2,
    ' ',
    '*b<strong>b</strong> b*a\\*',
    'bb ba*',
  ],
  ['a space in code holding backticks', '`co``de` x*y**', 3, ' ', '``co` `de`` x\\*y\\*\\*', 'co` `de x*y**'],
  // An autolink cannot hold a space: nothing shows it there.
  ['a space inside an autolink', 'see <http://y> now', 8, ' ', null, null],
];

describe('typing on the rendered face as seen', () => {
  it.each(TYPED)('%s', (_name, source, caret, text, expected, shown) => {
    const { owns } = shownUnits(parseInline(source));
    // The caret just after the shown character before it.
    const at = caret === 0 ? owns[0][0] : owns[caret - 1][1];
    const typed = typeAsSeen(source, at, text);
    expect(typed?.content ?? null).toBe(expected);
    if (typed) {
      expect(shownUnits(parseInline(typed.content)).text).toBe(shown);
      expect(typed.content.slice(0, typed.caret).endsWith(text)).toBe(true);
    }
  });
});
