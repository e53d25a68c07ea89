// Typing sessions as (seed document, steps, expected markdown), run with real
// key and mouse events in real Chromium and in the real WebKitGTK window (a
// failing random session prints itself as one of these). After each case
// every row must show what a fresh editor on the same document shows; `clip`
// is the text the case leaves on the system clipboard. Steps:
//   { at: [row, 'start' | 'end', right] }  click the row's text, Home or End, then ArrowRight `right` times
//   { cell: css }                           click a table cell, then End
//   { type: text, home? }                   type the text key by key (after Home when `home`)
//   { click: [row, unit] }                  a click that puts the caret before the row's unit-th shown character
//   { dblclick: [row, unit] }               a double click there
//   { drag: [[row, unit], [row, unit]] }    a mouse drag from one such place to another
//   { drag: [row, from, to] }               the same inside one row: over its shown characters [from, to)
//   { turnInto: [row, type] }               the row's grip menu, "Turn into", the type
//   { menu: ['add' | 'grip', row, type] }   the row's + or grip menu, "Turn into", then the block type
//   { press: key }                          one key press, with modifiers as 'Control+KeyB'
//   { select: n }                           Shift+ArrowRight n times
//   { wait: ms }                            a pause
//   { outside: true }                       give the focus to a button outside the editor
//   { paste: text }                         put the text on the system clipboard, then Ctrl+V
// A case with `window: true` runs in the real window only. The Chromium
// harness mounts the editor alone, without the agent section: the cases of a
// selection across blocks show that the editor draws, copies and cuts it itself.
export const KEY_CASES = [
  { name: '"# " in an empty paragraph gives an empty heading', seed: '', steps: [{ at: [0, 'end'] }, { type: '# ' }], md: '# ' },
  { name: '"## " typed before Notes, then X', seed: 'Notes', steps: [{ at: [0, 'start'] }, { type: '## X' }], md: '## XNotes' },
  { name: '"> " in front of text gives a toggle titled with it', seed: 'Plan', steps: [{ at: [0, 'start'] }, { type: '> ' }], md: '<details open>\n<summary>Plan</summary>\n\n\n\n</details>' },
  { name: '"---" typed in a heading gives a divider, typing goes on below it', seed: '## x', steps: [{ at: [0, 'end'] }, { press: 'Backspace' }, { type: '---' }, { type: 'y' }], md: '---\n\ny' },
  { name: '"---" typed in the last, empty paragraph gives a divider and a paragraph below with the caret', seed: 'a', steps: [{ at: [0, 'end'] }, { press: 'Enter' }, { type: '---' }, { type: 'x' }], md: 'a\n\n---\n\nx' },
  { name: 'three backquotes in a code block stay text', seed: '```\nab\n```', steps: [{ at: [0, 'end'] }, { type: '```' }], md: '```\nab```\n```' },
  { name: 'Enter splits a paragraph at the caret, typing goes on before the moved text', seed: 'HelloWorld', steps: [{ at: [0, 'start', 5] }, { press: 'Enter' }, { type: '!' }], md: 'Hello\n\n!World' },
  { name: 'Enter in a bullet item makes a bullet item', seed: '* a', steps: [{ at: [0, 'end'] }, { press: 'Enter' }, { type: 'b' }], md: '* a\n\n* b' },
  { name: 'Enter on an empty bullet item makes another', seed: '* a', steps: [{ at: [0, 'end'] }, { press: 'Enter' }, { press: 'Enter' }, { type: 'c' }], md: '* a\n\n* \n\n* c' },
  { name: 'Backspace at the start joins with the paragraph before', seed: 'Hello\n\nWorld', steps: [{ at: [1, 'start'] }, { press: 'Backspace' }, { type: '-' }], md: 'Hello-World' },
  { name: 'Backspace at the start after a code block changes nothing', seed: '```\ncode\n```\n\nText', steps: [{ at: [1, 'start'] }, { press: 'Backspace' }], md: '```\ncode\n```\n\nText' },
  { name: 'Enter at the start of a code block of two lines moves each line into a paragraph', seed: '* a\n\n```\nb\nc\n```', steps: [{ click: [1, 0] }, { press: 'Enter' }], md: '* a\n\n```\n\n```\n\nb\n\nc' },
  { name: 'Backspace at the start of a code block of two lines after a bullet item changes nothing', seed: '* a\n\n```\nb\nc\n```', steps: [{ click: [1, 0] }, { press: 'Backspace' }], md: '* a\n\n```\nb\nc\n```' },
  { name: 'Backspace at the start of a bullet item gives a paragraph', seed: '* abc', steps: [{ at: [0, 'start'] }, { press: 'Backspace' }], md: 'abc' },
  { name: 'Backspace on an indented bullet item: paragraph, outdent, join', seed: '* a\n\n    * abc', steps: [{ at: [1, 'start'] }, { press: 'Backspace' }, { press: 'Backspace' }, { press: 'Backspace' }, { type: '|' }], md: '* a|abc' },
  { name: 'Delete at the end of a block joins nothing', seed: 'a\n\nb', steps: [{ at: [0, 'end'] }, { press: 'Delete' }, { type: 'x' }], md: 'ax\n\nb' },
  { name: 'Tab indents a bullet item once, a second Tab changes nothing', seed: '* a\n\n* b', steps: [{ at: [1, 'end'] }, { press: 'Tab' }, { press: 'Tab' }], md: '* a\n\n    * b' },
  { name: 'Shift+Tab outdents', seed: '* a\n\n    * b', steps: [{ at: [1, 'end'] }, { press: 'Shift+Tab' }], md: '* a\n\n* b' },
  { name: 'ArrowDown in a bullet item moves to the next block', seed: '* a\n\nb', steps: [{ at: [0, 'end'] }, { press: 'ArrowDown' }, { press: 'End' }, { type: '!' }], md: '* a\n\nb!' },
  { name: 'ArrowUp from a paragraph moves to the block above', seed: 'a\n\nb', steps: [{ at: [1, 'end'] }, { press: 'ArrowUp' }, { press: 'End' }, { type: '!' }], md: 'a!\n\nb' },
  { name: 'Shift+Enter inserts nothing', seed: 'ab', steps: [{ at: [0, 'start', 1] }, { press: 'Shift+Enter' }, { type: 'x' }], md: 'axb' },
  { name: 'fast typing is one undo step, redo brings it back', seed: '', steps: [{ at: [0, 'end'] }, { type: 'abc' }, { press: 'Control+KeyZ' }, { type: '' }], md: '', then: [{ press: 'Control+KeyY' }], md2: 'abc' },
  { name: 'Ctrl+Z in the block being typed in shows the restored text, arrows move in it', seed: 'ab', steps: [{ at: [0, 'end'] }, { type: 'xyz' }, { press: 'Control+KeyZ' }, { press: 'ArrowLeft' }, { press: 'ArrowLeft' }, { type: 'Q' }], md: 'Qab' },
  { name: 'Ctrl+Z in the table cell being typed in shows the restored text', seed: '| a | b |\n|---|---|\n| c | d |', steps: [{ cell: 'td' }, { type: 'x' }, { press: 'Control+KeyZ' }, { type: 'y' }], md: '| a | b |\n| :--- | :--- |\n| cy | d |' },
  { name: 'a pause starts a new undo step', seed: '', steps: [{ at: [0, 'end'] }, { type: 'a' }, { wait: 700 }, { type: 'b' }, { press: 'Control+KeyZ' }], md: 'a' },
  { name: 'Ctrl+Z with the focus outside the editor undoes the document', seed: 'x', steps: [{ at: [0, 'end'] }, { type: 'yz' }, { outside: true }, { press: 'Control+KeyZ' }], md: 'x' },
  { name: 'Ctrl+B wraps the selection, spaces stay outside', seed: 'a word b', steps: [{ at: [0, 'start', 2] }, { select: 5 }, { press: 'Control+KeyB' }], md: 'a **word** b' },
  { name: 'Ctrl+I then typing keeps the markers', seed: 'a word b', steps: [{ at: [0, 'start', 2] }, { select: 4 }, { press: 'Control+KeyI' }, { press: 'End' }, { type: '!' }], md: 'a *word* b!' },
  { name: 'Ctrl+I over two lines of a code block changes nothing', seed: '```\nab\ncd\n```', steps: [{ drag: [[0, 1], [0, 4]] }, { press: 'Control+KeyI' }], md: '```\nab\ncd\n```' },
  { name: 'Ctrl+B without a selection does nothing', seed: 'ab', steps: [{ at: [0, 'end'] }, { press: 'Control+KeyB' }, { type: 'c' }], md: 'abc' },
  { name: 'typing at the end keeps bold and link markup', seed: 'a **b** [l](u)', steps: [{ at: [0, 'end'] }, { type: 'x' }], md: 'a **b** [l](u)x' },
  { name: 'typing inside bold text keeps its markers', seed: 'a **bc** d', steps: [{ at: [0, 'start', 3] }, { type: 'X' }], md: 'a **bXc** d' },
  { name: 'Ctrl+Backspace that empties a table cell leaves it empty, not a space', seed: '| plan | b |\n|---|---|\n| c | d |', steps: [{ cell: 'th' }, { press: 'Control+Backspace' }], md: '|  | b |\n| :--- | :--- |\n| c | d |' },
  { name: 'Enter in a table cell does nothing, Shift+Enter neither', seed: '| a | b |\n|---|---|\n| c | d |', steps: [{ cell: 'td' }, { press: 'Enter' }, { press: 'Shift+Enter' }, { type: 'x' }], md: '| a | b |\n| :--- | :--- |\n| cx | d |' },
  { name: 'Backspace at the start of a toggle title unwraps it', seed: '<details open>\n<summary>T</summary>\n\nc\n\n</details>', steps: [{ at: [0, 'start'] }, { press: 'Backspace' }], md: 'T\n\nc' },
  { name: 'Backspace at the start of a toggle\'s first child changes nothing', seed: '<details open>\n<summary>T</summary>\n\nc\n\n</details>', steps: [{ at: [1, 'start'] }, { press: 'Backspace' }], md: '<details open>\n<summary>T</summary>\n\nc\n\n</details>' },
  { name: 'Enter in the title of an open toggle moves the rest into a first child', seed: '<details open>\n<summary>Tx</summary>\n\n</details>', steps: [{ at: [0, 'start', 1] }, { press: 'Enter' }, { type: 'y' }], md: '<details open>\n<summary>T</summary>\n\nxy\n\n</details>' },
  { name: 'ArrowDown from an open toggle without children adds a child', seed: '<details open>\n<summary>T</summary>\n\n</details>', steps: [{ at: [0, 'end'] }, { press: 'ArrowDown' }, { type: 'z' }], md: '<details open>\n<summary>T</summary>\n\nz\n\n</details>' },
  { name: '"1. " at the start of a bullet item makes it numbered', seed: '* x', steps: [{ at: [0, 'start'] }, { type: '1. ' }], md: '1. x' },
  { name: 'Backspace in an empty paragraph removes it', seed: 'a', steps: [{ at: [0, 'end'] }, { press: 'Enter' }, { press: 'Backspace' }, { type: 'b' }], md: 'ab' },
  { name: 'pasted lines become blocks, in one undo step', seed: 'HelloWorld', steps: [{ at: [0, 'start', 5] }, { paste: 'one\ntwo\nthree' }], md: 'Helloone\n\ntwo\n\nthreeWorld', then: [{ press: 'Control+KeyZ' }], md2: 'HelloWorld' },
  { name: 'a paste into a code block goes as it is', seed: '```\nab\n```', steps: [{ at: [0, 'start', 1] }, { paste: 'x\ny' }], md: '```\nax\nyb\n```' },
  { name: 'a paste into a table cell stays on one line', seed: '| a | b |\n|---|---|\n| c | d |', steps: [{ cell: 'td' }, { paste: '1\n2' }], md: '| a | b |\n| :--- | :--- |\n| c1 2 | d |' },
  // A typed prefix leaves the caret before the text it converted, whether or not the block keeps its element.
  { name: '"1. " at the start of a bullet item with text, then Z', seed: '* item one', steps: [{ at: [0, 'start'] }, { type: '1. Z' }], md: '1. Zitem one' },
  { name: '"- " at the start of a new bullet item, then Z', seed: '* a', steps: [{ at: [0, 'end'] }, { press: 'Enter' }, { type: '- Z' }], md: '* a\n\n* Z' },
  { name: '"## " in an empty heading 2, then Z', seed: '## x', steps: [{ at: [0, 'end'] }, { press: 'Backspace' }, { type: '## Z' }], md: '## Z' },
  { name: '"## " in an empty heading 1, then Z', seed: '# x', steps: [{ at: [0, 'end'] }, { press: 'Backspace' }, { type: '## Z' }], md: '## Z' },
  { name: '"[] " at the start of a bullet item, then Z', seed: '* task', steps: [{ at: [0, 'start'] }, { type: '[] Z' }], md: '- [ ] Ztask' },
  { name: '"- " at the start of a numbered item, then Z', seed: '1. x', steps: [{ at: [0, 'start'] }, { type: '- Z' }], md: '* Zx' },
  { name: '"1. " at the start of a to-do, then Z', seed: '- [ ] t', steps: [{ at: [0, 'start'] }, { type: '1. Z' }], md: '1. Zt' },
  { name: '"# " at the start of a quote, then Z', seed: 'q', steps: [{ at: [0, 'start'] }, { type: '" # Z' }], md: '# Zq' },
  { name: 'a quote mark at the start of a callout, then Z', seed: '<aside>callout</aside>', steps: [{ at: [0, 'start'] }, { type: '" Z' }], md: '<blockquote>Zcallout</blockquote>' },
  { name: 'a quote mark at the start of a paragraph, then Z', seed: 'Hello', steps: [{ at: [0, 'start'] }, { type: '" Z' }], md: '<blockquote>ZHello</blockquote>' },
  { name: '"1. " at the start of a heading with text, then Z', seed: '### h', steps: [{ at: [0, 'start'] }, { type: '1. Z' }], md: '1. Zh' },
  // A block whose type changes shows only its new form.
  { name: '"- " at the start of a quote gives a bullet item alone', seed: 'Hello', steps: [{ at: [0, 'start'] }, { type: '" - ' }], md: '* Hello' },
  { name: 'a quote turned into a bullet item by the grip menu', seed: 'Hello', steps: [{ turnInto: [0, 'quote'] }, { turnInto: [0, 'ul'] }], md: '* Hello' },
  { name: 'a callout turned into a to-do by the grip menu', seed: '<aside>Hello</aside>', steps: [{ turnInto: [0, 'todo'] }], md: '- [ ] Hello' },
  { name: 'a code block of two lines turned into a heading by the grip menu gives a heading per line', seed: '```\na = 1;\nb()\n```', steps: [{ turnInto: [0, 'h1'] }], md: '# a = 1;\n\n# b()' },
  { name: 'a quote turned into a toggle by the grip menu', seed: 'Hello', steps: [{ turnInto: [0, 'quote'] }, { turnInto: [0, 'toggle'] }], md: '<details open>\n<summary>Hello</summary>\n\n\n\n</details>' },
  { name: 'a callout turned into a numbered item by the grip menu', seed: '<aside>Hello</aside>', steps: [{ turnInto: [0, 'ol'] }], md: '1. Hello' },
  { name: 'a bullet item turned into a quote by the grip menu', seed: '* Hello', steps: [{ turnInto: [0, 'quote'] }], md: '<blockquote>Hello</blockquote>' },
  { name: 'a bullet item typed into a to-do under the pointer still shows its grip menu', seed: '* one', steps: [{ at: [0, 'end'] }, { type: '[] ', home: true }, { turnInto: [0, 'h1'] }], md: '# one' },
  // What is seen selected is what an edit replaces: markup partly inside stays balanced, markup wholly inside goes.
  { name: 'typing over a selection from plain into bold text', seed: 'hello **world** end', steps: [{ drag: [0, 4, 9] }, { type: 'X' }], md: 'hellX**ld** end' },
  { name: 'Backspace over a selection from plain into bold text', seed: 'hello **world** end', steps: [{ drag: [0, 4, 9] }, { press: 'Backspace' }, { type: 'Y' }], md: 'hellY**ld** end' },
  { name: 'Delete over a selection from bold into plain text', seed: 'hello **world** end', steps: [{ drag: [0, 8, 13] }, { press: 'Delete' }], md: 'hello **wo**nd' },
  { name: 'Backspace over the whole of a bold text takes its markers along', seed: 'hello **world** end', steps: [{ drag: [0, 6, 11] }, { press: 'Backspace' }, { type: 'X' }], md: 'hello X end' },
  { name: 'typing over the whole of a bold text types bold text', seed: 'hello **world** end', steps: [{ drag: [0, 6, 11] }, { type: 'X' }], md: 'hello **X** end' },
  { name: 'typing over a selection that crosses into a link', seed: 'see [the link](u) now', steps: [{ drag: [0, 2, 9] }, { type: 'X' }], md: 'seX[ink](u) now' },
  { name: 'typing over a selection that crosses out of a code span', seed: 'a `code` b', steps: [{ drag: [0, 4, 7] }, { type: 'X' }], md: 'a `coX`b' },
  { name: 'typing over a selection that crosses into struck text', seed: 'x ~~gone~~ y', steps: [{ drag: [0, 0, 4] }, { type: 'X' }], md: 'X~~ne~~ y' },
  { name: 'typing over a selection that holds an escaped star', seed: 'a \\*b\\* c', steps: [{ drag: [0, 1, 3] }, { type: 'X' }], md: 'aXb\\* c' },
  { name: 'typing over a selection of the source replaces exactly the selected characters', seed: 'hello **world** end', steps: [{ at: [0, 'end'] }, { type: '!' }, { drag: [0, 4, 11] }, { type: 'X' }], md: 'hellXld** end!' },
  { name: 'a paste over a selection from plain into bold text', seed: 'hello **world** end', steps: [{ drag: [0, 4, 9] }, { paste: 'P' }], md: 'hellP**ld** end' },
  // A block split inside markup keeps the markup around both parts.
  { name: 'Enter inside bold text keeps both parts bold', seed: 'hello **world** end', steps: [{ at: [0, 'start', 8] }, { press: 'Enter' }], md: 'hello **wo**\n\n**rld** end' },
  { name: 'Enter inside italic text in a bullet item', seed: '* a *bc* d', steps: [{ at: [0, 'start', 3] }, { press: 'Enter' }], md: '* a *b*\n\n* *c* d' },
  { name: 'Enter inside bold text in the title of an open toggle', seed: '<details open>\n<summary>T **xy**</summary>\n\n</details>', steps: [{ at: [0, 'start', 3] }, { press: 'Enter' }], md: '<details open>\n<summary>T **x**</summary>\n\n**y**\n\n</details>' },
  { name: 'a paste of two lines inside a link text links both parts', seed: 'see [the link](https://a.example) now', steps: [{ at: [0, 'start', 7] }, { paste: 'A\nB' }], md: 'see [theA](https://a.example)\n\nB [link](https://a.example) now' },
  // Ctrl+X cuts in every block state: copied, removed, one undo step.
  { name: 'Ctrl+X in a paragraph not yet typed in', seed: 'one two', steps: [{ drag: [0, 0, 4] }, { press: 'Control+KeyX' }], md: 'two', clip: 'one ', then: [{ press: 'Control+KeyZ' }], md2: 'one two' },
  { name: 'Ctrl+X right after typing is its own undo step', seed: 'one two', steps: [{ at: [0, 'end'] }, { type: '!' }, { drag: [0, 0, 4] }, { press: 'Control+KeyX' }], md: 'two!', clip: 'one ', then: [{ press: 'Control+KeyZ' }], md2: 'one two!' },
  { name: 'Ctrl+X across bold in a bullet item', seed: '* a **bold** c', steps: [{ drag: [0, 0, 4] }, { press: 'Control+KeyX' }], md: '* **ld** c', clip: 'a **bo**' },
  { name: 'Ctrl+X in the source cuts exactly the selected characters', seed: 'a **bold** c', steps: [{ at: [0, 'end'] }, { type: '!' }, { drag: [0, 0, 5] }, { press: 'Control+KeyX' }], md: 'old** c!', clip: 'a **b' },
  { name: 'Ctrl+X in a code block', seed: '```\nab cd\n```', steps: [{ drag: [0, 0, 3] }, { press: 'Control+KeyX' }], md: '```\ncd\n```', clip: 'ab ' },
  { name: 'Ctrl+X in a table cell', seed: '| a | b |\n|---|---|\n| cde | f |', steps: [{ drag: [0, 2, 4] }, { press: 'Control+KeyX' }], md: '| a | b |\n| :--- | :--- |\n| e | f |', clip: 'cd' },
  { name: 'Ctrl+X in a heading not yet typed in', seed: '## one *two*', steps: [{ drag: [0, 2, 5] }, { press: 'Control+KeyX' }], md: '## on*wo*', clip: 'e *t*' },
  { name: 'Ctrl+X in a toggle title', seed: '<details open>\n<summary>Title here</summary>\n\n</details>', steps: [{ drag: [0, 5, 10] }, { press: 'Control+KeyX' }], md: '<details open>\n<summary>Title</summary>\n\n\n\n</details>', clip: ' here' },
  // Edits that start on the rendered face act on what is shown.
  { name: 'Ctrl+B on a bold word takes its bold off', seed: 'a **bold** b', steps: [{ dblclick: [0, 3] }, { press: 'Control+KeyB' }], md: 'a bold b' },
  { name: 'Ctrl+I on an italic word takes its italic off', seed: 'x _it_ y', steps: [{ dblclick: [0, 3] }, { press: 'Control+KeyI' }], md: 'x it y' },
  { name: 'Ctrl+B on a link text makes the whole link bold', seed: 'see [docs](https://x.org/d) now', steps: [{ dblclick: [0, 5] }, { press: 'Control+KeyB' }], md: 'see **[docs](https://x.org/d)** now' },
  { name: 'Ctrl+B on an italic word makes it bold too', seed: 'a *it* b', steps: [{ dblclick: [0, 3] }, { press: 'Control+KeyB' }], md: 'a ***it*** b' },
  { name: 'Ctrl+B on a word in a code span makes the span bold', seed: 'a `code` b', steps: [{ dblclick: [0, 3] }, { press: 'Control+KeyB' }], md: 'a **`code`** b' },
  { name: 'Ctrl+B over the end of a bold word and beyond joins the bold', seed: 'a **bold** b', steps: [{ drag: [0, 3, 8] }, { press: 'Control+KeyB' }], md: 'a **bold b**' },
  { name: 'Ctrl+B over the end of struck text keeps both balanced', seed: 'x ~~del~~ y', steps: [{ drag: [0, 4, 7] }, { press: 'Control+KeyB' }], md: 'x ~~de~~**~~l~~ y**' },
  { name: 'Backspace at the end of a link removes its last character', seed: 'go [here](https://x.org/u)', steps: [{ click: [0, 7] }, { press: 'Backspace' }], md: 'go [her](https://x.org/u)' },
  { name: 'Delete before a bold word removes its first character', seed: 'word **bold**', steps: [{ click: [0, 5] }, { press: 'Delete' }], md: 'word **old**' },
  { name: 'Delete at the start of a bold word removes its first character', seed: '**Note** rest', steps: [{ at: [0, 'start'] }, { press: 'Delete' }], md: '**ote** rest' },
  { name: 'Delete of the space between two italic words joins them', seed: 'one *plan* *x1* g', steps: [{ click: [0, 8] }, { press: 'Delete' }], md: 'one *planx1* g' },
  { name: 'Backspace after a bold letter removes it with its markers', seed: 'a **b** c', steps: [{ click: [0, 3] }, { press: 'Backspace' }, { type: 'x' }], md: 'a x c' },
  { name: 'typing over the first word of a code span types into the span', seed: 'Use `detectProvider()` to re-run.', steps: [{ dblclick: [0, 6] }, { type: 'NEW' }], md: 'Use `NEW()` to re-run.' },
  { name: 'typing over the first word of bold text types bold', seed: 'Some **bold words** here.', steps: [{ dblclick: [0, 6] }, { type: 'NEW' }], md: 'Some **NEW words** here.' },
  { name: 'typing over a whole link text keeps the link', seed: 'See [linked](https://example.com) alone.', steps: [{ dblclick: [0, 5] }, { type: 'NEW' }], md: 'See [NEW](https://example.com) alone.' },
  // Typed text shows as typed: a blank at the end of a span goes past its closing marker, which it would otherwise break.
  { name: 'a space typed at the end of a bold word goes after its markers', seed: 'a **one** b', steps: [{ click: [0, 5] }, { type: ' x' }], md: 'a **one** x b' },
  { name: 'a letter typed at the end of italic text ending in a link stays italic', seed: 'be*ta [red](u)*', steps: [{ at: [0, 'end'] }, { type: 'H' }], md: 'be*ta [red](u)H*' },
  { name: 'a space typed at the end of a bold word before a link goes between them', seed: '**one**[x1](u)', steps: [{ click: [0, 3] }, { type: ' ' }], md: '**one** [x1](u)' },
  { name: 'a space typed over an italic word at the start of a paragraph makes no bullet', seed: '*one* rest', steps: [{ drag: [0, 0, 3] }, { type: ' word' }], md: ' word rest' },
  { name: 'typing over the end of one italic span and the start of the next joins them around the typed text', seed: '*one* *[NEW](u) no*te Zoe', steps: [{ drag: [0, 0, 5] }, { type: 'H' }], md: '*H[EW](u) no*te Zoe' },
  { name: 'a cut that leaves three dashes in a paragraph makes no divider', seed: '\\---a\n\nb', steps: [{ drag: [0, 3, 4] }, { press: 'Control+KeyX' }, { press: 'Control+KeyV' }], md: '\\---a\n\nb', clip: 'a' },
  { name: 'a space typed over a word made italic, inside its markers, makes no bullet', seed: 'sky alpha', steps: [{ dblclick: [0, 1] }, { press: 'Control+KeyI' }, { type: ' word' }], md: '\\* word* alpha' },
  // Copy, cut and paste carry markdown: the clipboard holds the selection's markdown, a paste reads it back.
  { name: 'a link\'s text cut and pasted at the end of another block is still the link', seed: 'move [this](https://x.org/m) and more\n\nend', steps: [{ dblclick: [0, 6] }, { press: 'Control+KeyX' }, { at: [1, 'end'] }, { press: 'Control+KeyV' }], md: 'move  and more\n\nend[this](https://x.org/m)', clip: '[this](https://x.org/m)' },
  { name: 'a bold word copied and pasted into another block is still bold', seed: 'dup **strong** text\n\nend', steps: [{ dblclick: [0, 6] }, { press: 'Control+KeyC' }, { at: [1, 'end'] }, { press: 'Control+KeyV' }], md: 'dup **strong** text\n\nend**strong**', clip: '**strong**' },
  { name: 'part of a bold word cut and pasted back in place leaves the file as it was', seed: 'hello **world** end', steps: [{ drag: [0, 7, 13] }, { press: 'Control+KeyX' }, { press: 'Control+KeyV' }], md: 'hello **world** end', clip: '**orld** e' },
  { name: 'the first word of bold text holding italic cut and pasted back in place leaves the file as it was', seed: '**note *sky*** end', steps: [{ drag: [0, 0, 4] }, { press: 'Control+KeyX' }], md: ' ***sky*** end', clip: '**note**', then: [{ click: [0, 0] }, { press: 'Control+KeyV' }], md2: '**note *sky*** end' },
  { name: 'a bold italic letter pasted into bold italic text goes in without markers of its own', seed: '**delta *alpha***', steps: [{ drag: [0, 6, 7] }, { press: 'Control+KeyC' }, { click: [0, 9] }, { press: 'Control+KeyV' }], md: '**delta *alpaha***', clip: '***a***' },
  { name: 'a copied checked to-do pasted into an empty paragraph', seed: 'a', steps: [{ at: [0, 'end'] }, { press: 'Enter' }, { paste: '- [x] a done task' }], md: 'a\n\n- [x] a done task' },
  { name: 'a copied numbered item pasted into an empty paragraph', seed: 'a', steps: [{ at: [0, 'end'] }, { press: 'Enter' }, { paste: '2. two' }], md: 'a\n\n1. two' },
  { name: 'a table of three lines pasted into an empty paragraph', seed: 'a', steps: [{ at: [0, 'end'] }, { press: 'Enter' }, { paste: '| x | y |\n|---|---|\n| 1 | 2 |' }, { type: 'z' }], md: 'a\n\n| x | y |\n| :--- | :--- |\n| 1 | 2 |\n\nz' },
  { name: 'Shift+ArrowDown on the last line of a block extends the selection to the end of the next', seed: 'one two\n\nthree four\n\n* five six', steps: [{ click: [0, 4] }, { press: 'Shift+ArrowDown' }, { press: 'Control+KeyC' }], md: 'one two\n\nthree four\n\n* five six', clip: 'two\n\nthree four' },
  { name: 'Shift+ArrowDown goes on a block a press, Shift+ArrowUp takes the last one back', seed: 'one two\n\nthree four\n\n* five six', steps: [{ click: [0, 4] }, { press: 'Shift+ArrowDown' }, { press: 'Shift+ArrowDown' }, { press: 'Shift+ArrowUp' }, { press: 'Control+KeyC' }], md: 'one two\n\nthree four\n\n* five six', clip: 'two\n\nthree four' },
  { name: 'Shift+ArrowUp on the first line of a block extends the selection from the start of the one before', seed: 'one two\n\nthree four\n\n* five six', steps: [{ click: [2, 4] }, { press: 'Shift+ArrowUp' }, { press: 'Control+KeyC' }], md: 'one two\n\nthree four\n\n* five six', clip: 'three four\n\n* five' },
  { name: 'Shift+ArrowUp back into the block the selection began in selects there only', seed: 'one two\n\nthree four\n\n* five six', steps: [{ click: [0, 4] }, { press: 'Shift+ArrowDown' }, { press: 'Shift+ArrowUp' }, { type: 'X' }], md: 'one X\n\nthree four\n\n* five six' },
  { name: 'Ctrl+A selects the text of its block', seed: 'one two\n\nthree four\n\n* five six', steps: [{ click: [1, 2] }, { press: 'Control+KeyA' }, { press: 'Control+KeyC' }], md: 'one two\n\nthree four\n\n* five six', clip: 'three four' },
  { name: 'Ctrl+A twice selects the whole document, copied as its markdown', seed: 'one **two**\n\nthree four\n\n* five six', steps: [{ click: [1, 2] }, { press: 'Control+KeyA' }, { press: 'Control+KeyA' }, { press: 'Control+KeyC' }], md: 'one **two**\n\nthree four\n\n* five six', clip: 'one **two**\n\nthree four\n\n* five six' },
  { name: 'a drag across four blocks copies their markdown, first and last cut to the selection', seed: 'B1 paragraph here.\n\nB2 paragraph text.\n\n* B3 bullet item\n\nB4 paragraph end.', steps: [{ drag: [[0, 3], [3, 6]] }, { press: 'Control+KeyC' }], md: 'B1 paragraph here.\n\nB2 paragraph text.\n\n* B3 bullet item\n\nB4 paragraph end.', clip: 'paragraph here.\n\nB2 paragraph text.\n\n* B3 bullet item\n\nB4 par' },
  { name: 'a cut across blocks joins what is left; pasted back in place, the file is as it was', seed: 'B1 paragraph here.\n\nB2 paragraph text.\n\n* B3 bullet item\n\nB4 paragraph end.', steps: [{ drag: [[0, 3], [3, 6]] }, { press: 'Control+KeyX' }], md: 'B1 agraph end.', clip: 'paragraph here.\n\nB2 paragraph text.\n\n* B3 bullet item\n\nB4 par', then: [{ click: [0, 3] }, { press: 'Control+KeyV' }], md2: 'B1 paragraph here.\n\nB2 paragraph text.\n\n* B3 bullet item\n\nB4 paragraph end.' },
  // An edit leaves what was shown as text shown as text: stars it would pair are escaped.
  { name: 'Delete of the letter before a star shown as text keeps the star text', seed: 'del**ta *delta**x*', steps: [{ click: [0, 12] }, { press: 'Delete' }], md: 'del**ta *delta**\\*' },
  { name: 'a letter typed between two stars shown as text keeps them text', seed: '**a** b** c', steps: [{ click: [0, 4] }, { type: 'q' }], md: '**a** b*q\\* c' },
  { name: 'a paste whose last line ends in a blank keeps it before the text after the caret', seed: '**sky** g', steps: [{ at: [0, 'start'] }, { paste: 'a\n~~b~~ ' }], md: 'a\n\n~~b~~ **sky** g' },
  { name: 'a cut across blocks ending after a blank, pasted back in place, leaves the file as it was', seed: 'one two\n\n* item\n\n~~plan~~ [two](u) **sky**', steps: [{ drag: [[0, 4], [2, 9]] }, { press: 'Control+KeyX' }, { press: 'Control+KeyV' }], md: 'one two\n\n* item\n\n~~plan~~ [two](u) **sky**', clip: 'two\n\n* item\n\n~~plan~~ [two](u) ' },
  { name: 'a cut from a paragraph up to the start of a bullet item leaves the item; pasted back, the file is as it was', seed: 'delta beta x1\n\n* **gamma** beta', steps: [{ drag: [[0, 6], [1, 0]] }, { press: 'Control+KeyX' }], md: 'delta \n\n* **gamma** beta', clip: 'beta x1', then: [{ click: [0, 6] }, { press: 'Control+KeyV' }], md2: 'delta beta x1\n\n* **gamma** beta' },
  { name: 'a paste of three lines with the focus moved out of a table by Shift+Tab keeps the table', seed: '| a | b |\n|---|---|\n| c | d |\n\nq', steps: [{ cell: 'th' }, { press: 'Shift+Tab' }, { paste: 'a\nb\nc' }], md: '| a | b |\n| :--- | :--- |\n| c | d |\n\nq' },
  // A character as seen is a grapheme cluster: a key takes one whole, never half of one.
  { name: 'Backspace after an emoji on a rendered face takes it whole', seed: 'Nene 👍 y', steps: [{ click: [0, 7] }, { press: 'Backspace' }], md: 'Nene  y' },
  { name: 'Delete before a ZWJ sequence takes it whole', seed: 'Ada 👩‍💻 z', steps: [{ click: [0, 4] }, { press: 'Delete' }], md: 'Ada  z' },
  { name: 'Backspace after a flag in bold takes the flag and the emptied bold', seed: 'Flag **🇩🇪** x', steps: [{ click: [0, 9] }, { press: 'Backspace' }], md: 'Flag  x' },
  { name: 'Backspace after a CJK Extension B ideograph in a link text', seed: 'Ext [𠀀字](https://x.org) k', steps: [{ click: [0, 6] }, { press: 'Backspace' }], md: 'Ext [字](https://x.org) k' },
  { name: 'Backspace after a letter with a combining mark takes both', seed: 'Cafe\u0301 x', steps: [{ click: [0, 5] }, { press: 'Backspace' }], md: 'Caf x' },
  { name: 'Backspace twice after two emoji on the source face', seed: 'Owl 😀😀 q', steps: [{ click: [0, 8] }, { press: 'Backspace' }, { press: 'Backspace' }, { type: 'r' }], md: 'Owl r q' },
  // Word deletes take a word as shown, and markup they leave empty.
  { name: 'Ctrl+Backspace after a bold word takes it with its markers', seed: 'Jay one **two** three', steps: [{ click: [0, 11] }, { press: 'Control+Backspace' }], md: 'Jay one  three' },
  { name: 'Ctrl+Delete before a bold word takes it with its markers', seed: 'Mole one **two** three', steps: [{ click: [0, 9] }, { press: 'Control+Delete' }], md: 'Mole one  three' },
  { name: 'Ctrl+Delete before a code span takes it with its backquotes', seed: 'Newt run `code` now', steps: [{ click: [0, 9] }, { press: 'Control+Delete' }], md: 'Newt run  now' },
  { name: 'Ctrl+Backspace after a link text takes the whole link', seed: 'Lark see [link](https://x.org) now', steps: [{ click: [0, 13] }, { press: 'Control+Backspace' }], md: 'Lark see  now' },
  { name: 'Ctrl+Backspace after a word with bold inside takes the word', seed: 'Ibis a**bc**de', steps: [{ at: [0, 'end'] }, { press: 'Control+Backspace' }], md: 'Ibis ' },
  { name: 'Ctrl+Backspace after a bold word on the source face', seed: 'Koi one **two**', steps: [{ at: [0, 'end'] }, { type: '!' }, { press: 'Backspace' }, { press: 'Control+Backspace' }], md: 'Koi one ' },
  { name: 'a bold word deleted letter by letter leaves no markers', seed: 'Yak2 **bold**', steps: [{ at: [0, 'end'] }, { press: 'Backspace' }, { press: 'Backspace' }, { press: 'Backspace' }, { press: 'Backspace' }], md: 'Yak2 ' },
  { name: 'an italic word deleted forward letter by letter leaves no markers', seed: '*it* Gnu', steps: [{ at: [0, 'start'] }, { press: 'Delete' }, { press: 'Delete' }, { type: 'z' }], md: 'z Gnu' },
  // Punctuation typed at a span's end before a letter stays as typed, the span kept.
  { name: 'an apostrophe typed after an italic word a letter follows', seed: 'Rail *Bob*s car', steps: [{ click: [0, 8] }, { type: "'" }], md: "Rail *Bob*'s car" },
  { name: 'a Chinese comma typed after bold text a letter follows', seed: '**粗体**文字', steps: [{ click: [0, 2] }, { type: '，' }], md: '**粗体**，文字' },
  { name: 'a full stop typed at the join after a merge after bold text', seed: 'Urchin first **bold**\n\nVole', steps: [{ at: [1, 'start'] }, { press: 'Backspace' }, { type: '.' }], md: 'Urchin first **bold**.Vole' },
  { name: 'Enter in the middle of a bullet item, then typing', seed: '* Eft plain words here', steps: [{ at: [0, 'start', 9] }, { press: 'Enter' }, { type: 'Q' }], md: '* Eft plain\n\n* Q words here' },
  // A toggle ending the document is left with the keyboard, as a list is.
  { name: 'Enter on an empty last child of a toggle moves it out after the toggle', seed: '<details open>\n<summary>T</summary>\n\nc\n\n</details>', steps: [{ at: [1, 'end'] }, { press: 'Enter' }, { press: 'Enter' }, { type: 'z' }], md: '<details open>\n<summary>T</summary>\n\nc\n\n</details>\n\nz' },
  { name: 'Shift+Tab on a toggle child moves it out after the toggle', seed: '<details open>\n<summary>T</summary>\n\nc\n\n</details>', steps: [{ at: [1, 'end'] }, { press: 'Shift+Tab' }, { type: 'z' }], md: '<details open>\n<summary>T</summary>\n\n\n\n</details>\n\ncz' },
];
