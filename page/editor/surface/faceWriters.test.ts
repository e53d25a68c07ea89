// The block writer is the only module that writes a block element's face or
// places the caret: a second writer would patch a focused element behind the
// store's back. This reads the page's sources for the statements that do either.
/// <reference types="vite/client" />
import { describe, expect, it } from 'vitest';

// Paths from the page's folder; tests and test helpers write what they like.
const SOURCES = import.meta.glob<string>(
  ['/**/*.ts', '/**/*.tsx', '!/**/*.test.ts', '!/**/*.test.tsx', '!/**/testing/**', '!/**/*.d.ts', '!/dist/**'],
  { query: '?raw', import: 'default', eager: true },
);

type Kind = 'face' | 'caret';

const WRITES: [Kind, RegExp][] = [
  ['face', /\.(innerHTML|outerHTML|textContent|innerText|nodeValue)\s*\+?=(?!=)/],
  ['face', /\.(replaceChildren|insertAdjacentHTML|insertAdjacentText)\(/],
  ['caret', /\.(addRange|setBaseAndExtent|collapseToStart|collapseToEnd|modify)\(/],
  ['caret', /\bsel(ection)?\.collapse\(/],
];

// Files allowed to, and why.
const ALLOWED: Record<string, Kind[]> = {
  'editor/surface/blockWriter.ts': ['caret', 'face'],
  // Decodes an entity in a detached element.
  'editor/inline/inlineView.ts': ['face'],
  // A double click selects the word the user pointed at; no face is written.
  'editor/input/wordSelection.ts': ['caret'],
  // Shift+arrows back in the block a selection across blocks began in select there; no face is written.
  'editor/selection/keySelection.ts': ['caret'],
};

/** The kinds of write each line of `text` makes. */
function writesIn(text: string): Kind[] {
  const kinds = new Set<Kind>();
  for (const line of text.split('\n')) {
    if (/^\s*(\/\/|\*)/.test(line)) continue;
    for (const [kind, re] of WRITES) if (re.test(line)) kinds.add(kind);
  }
  return [...kinds].sort();
}

describe('the writers of a block face and of the caret', () => {
  // [line, kinds it writes]
  const lines: [string, Kind[]][] = [
    ['el.innerHTML = html;', ['face']],
    ['el.textContent = block.content;', ['face']],
    ['cell.innerText += " ";', ['face']],
    ['el.replaceChildren();', ['face']],
    ['sel.addRange(range);', ['caret']],
    ['window.getSelection()?.setBaseAndExtent(a, 0, b, 1);', ['caret']],
    ['sel.collapse(node, 2);', ['caret']],
    ['if (el.textContent !== text) return;', []],
    ['const same = el.innerHTML === html;', []],
    ['range.collapse(true);', []],
    ['// el.innerHTML = html', []],
  ];
  it.each(lines)('%s', (line, kinds) => {
    expect(writesIn(line)).toEqual(kinds);
  });

  it('only the block writer writes a face or places the caret', () => {
    const found: Record<string, Kind[]> = {};
    for (const [path, text] of Object.entries(SOURCES)) {
      const kinds = writesIn(text);
      if (kinds.length > 0) found[path.slice(1)] = kinds;
    }
    expect(Object.keys(SOURCES).length).toBeGreaterThan(100);
    expect(found).toEqual(ALLOWED);
  });
});
