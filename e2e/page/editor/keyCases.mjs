// Typing sessions as (seed document, steps, expected markdown), run with real
// key and mouse events in real Chromium and in the real WebKitGTK window (a
// failing random session prints itself as one of these). Steps:
//   { at: [row, 'start' | 'end', right] }  click the row's text, Home or End, then ArrowRight `right` times
//   { cell: css }                           click a table cell, then End
//   { type: text, home? }                   type the text key by key (after Home when `home`)
//   { click: [row, unit] }                  a click that puts the caret before the row's unit-th shown character
//   { dblclick: [row, unit] }               a double click there
//   { drag: [[row, unit], [row, unit]] }    a mouse drag from one such place to another
//   { drag: [row, from, to] }               the same inside one row
//   { turnInto: [row, type] }               the row's grip menu, "Turn into", the type
//   { menu: ['add' | 'grip', row, type] }   the row's + or grip menu, "Turn into", then the block type
//   { press: key }                          one key press, with modifiers as 'Control+KeyB'
//   { select: n }                           Shift+ArrowRight n times
//   { wait: ms }                            a pause
//   { outside: true }                       give the focus to a button outside the editor
//   { paste: text }                         put the text on the system clipboard, then Ctrl+V
export const KEY_CASES = [
  { name: '"# " in an empty paragraph gives an empty heading', seed: '', steps: [{ at: [0, 'end'] }, { type: '# ' }], md: '# ' },
  { name: '"## " typed before Notes, then X', seed: 'Notes', steps: [{ at: [0, 'start'] }, { type: '## X' }], md: '## XNotes' },
  { name: '"> " in front of text gives a toggle titled with it', seed: 'Plan', steps: [{ at: [0, 'start'] }, { type: '> ' }], md: '<details open>\n<summary>Plan</summary>\n\n\n\n</details>' },
  { name: '"---" typed in a heading gives a divider', seed: '## x', steps: [{ at: [0, 'end'] }, { press: 'Backspace' }, { type: '---' }], md: '---' },
  { name: 'three backquotes in a code block stay text', seed: '```\nab\n```', steps: [{ at: [0, 'end'] }, { type: '```' }], md: '```\nab```\n```' },
  { name: 'Enter splits a paragraph at the caret', seed: 'HelloWorld', steps: [{ at: [0, 'start', 5] }, { press: 'Enter' }, { type: '!' }], md: 'Hello\n\nWorld!' },
  { name: 'Enter in a bullet item makes a bullet item', seed: '* a', steps: [{ at: [0, 'end'] }, { press: 'Enter' }, { type: 'b' }], md: '* a\n\n* b' },
  { name: 'Enter on an empty bullet item makes another', seed: '* a', steps: [{ at: [0, 'end'] }, { press: 'Enter' }, { press: 'Enter' }, { type: 'c' }], md: '* a\n\n* \n\n* c' },
  { name: 'Backspace at the start joins with the paragraph before', seed: 'Hello\n\nWorld', steps: [{ at: [1, 'start'] }, { press: 'Backspace' }, { type: '-' }], md: 'Hello-World' },
  { name: 'Backspace at the start after a code block changes nothing', seed: '```\ncode\n```\n\nText', steps: [{ at: [1, 'start'] }, { press: 'Backspace' }], md: '```\ncode\n```\n\nText' },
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
  { name: 'Ctrl+B without a selection does nothing', seed: 'ab', steps: [{ at: [0, 'end'] }, { press: 'Control+KeyB' }, { type: 'c' }], md: 'abc' },
  { name: 'typing at the end keeps bold and link markup', seed: 'a **b** [l](u)', steps: [{ at: [0, 'end'] }, { type: 'x' }], md: 'a **b** [l](u)x' },
  { name: 'typing inside bold text keeps its markers', seed: 'a **bc** d', steps: [{ at: [0, 'start', 3] }, { type: 'X' }], md: 'a **bXc** d' },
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
];
