// Stores the displayed text of a block element, with the typed conversions.
import type { Block, BlockType } from '../block';
import { correctCaretNextFrame } from '../caretCorrection';
import { matchPrefix } from '../inlineEdits';
import { surfaceOf, writeFace } from '../editingSurface';
import type { DocumentStoreApi } from '../useDocumentStore';
import type { EditorRuntime } from '../runtime';
import { visibleText } from '../views/useEditableSurface';
import { oneStep } from '../oneStep';

interface Rule {
  applies(block: Block, text: string): boolean;
  /** `el`: the element typed into. */
  run(api: DocumentStoreApi, block: Block, text: string, el: HTMLElement): void;
}

// A block that keeps its element through the conversion (a bullet item becoming
// a numbered one) is not rewritten by its view while focused: it must lose the
// typed prefix itself.
function showSource(el: HTMLElement, content: string): void {
  if (el.isConnected && visibleText(el) !== content) writeFace(el, 'raw', content, false);
}

const NO_CONVERSION = new Set<BlockType>(['divider', 'code']);
const THREE_BACKQUOTES = '\u0060\u0060\u0060';

function shortText(expected: string, type: BlockType): Rule {
  return {
    applies: (block, text) =>
      !NO_CONVERSION.has(block.type) && text.length <= 12 && text === expected && insertedInto(block.content, text, text.length),
    run: (api, block) => api.changeType(block.id, type, true),
  };
}

/** Whether `after` is `before` with characters inserted, some of them in front of offset `by`. */
function insertedInto(before: string, after: string, by: number): boolean {
  if (after.length <= before.length) return false;
  let head = 0;
  while (head < before.length && before[head] === after[head]) head++;
  let tail = 0;
  while (tail < before.length - head && before[before.length - 1 - tail] === after[after.length - 1 - tail]) tail++;
  return head + tail === before.length && head < by;
}

// The first rule that applies is taken.
export const TYPING_RULES: Rule[] = [
  {
    // Toggle marker in front of text.
    applies: (block, text) =>
      block.type === 'p' &&
      text.startsWith('> ') &&
      text.length > 2 &&
      !block.content.startsWith('> ') &&
      insertedInto(block.content, text, 2),
    run: (api, block, text) =>
      oneStep(api, () => {
        api.updateContent(block.id, text.slice(2));
        api.changeType(block.id, 'toggle');
      }),
  },
  {
    // Typed prefix. Every conversion takes only typed characters: "*sky* a" with "sky"
    // replaced by a space reads "* " from the italic's own marker, "---a" cut to "---".
    applies: (block, text) =>
      !NO_CONVERSION.has(block.type) &&
      matchPrefix(text) !== null &&
      matchPrefix(block.content) === null &&
      insertedInto(block.content, text, text.length - matchPrefix(text)!.rest.length),
    run: (api, block, text, el) => {
      const m = matchPrefix(text)!;
      oneStep(api, () => {
        api.updateContent(block.id, m.rest);
        api.changeType(block.id, m.type);
      });
      showSource(el, m.rest);
      correctCaretNextFrame(block.id, 0);
    },
  },
  shortText('> ', 'toggle'),
  shortText(THREE_BACKQUOTES, 'code'),
  {
    // A divider takes no caret: typing goes on in a new paragraph below it.
    applies: shortText('---', 'divider').applies,
    run: (api, block) => {
      let below = '';
      oneStep(api, () => {
        api.changeType(block.id, 'divider', true);
        below = api.insertAfter(block.id, 'p');
      });
      correctCaretNextFrame(below, 0);
    },
  },
  {
    // Plain typing.
    applies: () => true,
    run: (api, block, text) => api.updateContent(block.id, text),
  },
];

export function syncBlockText(rt: EditorRuntime, blockEl: HTMLElement): void {
  const id = blockEl.closest('[data-block-id]')?.getAttribute('data-block-id');
  if (!id) return;
  const block = rt.block(id);
  if (!block || block.type === 'toggle') return;
  const textEl = blockEl.querySelector<HTMLElement>('.block__text') ?? blockEl;
  // A rendered element shows the stored content without its markers: nothing was typed into it.
  if (surfaceOf(textEl)?.state === 'rendered' && !surfaceOf(textEl)?.literal) return;
  const text = visibleText(textEl).replace(/\u00a0/g, ' ');
  TYPING_RULES.find((rule) => rule.applies(block, text))!.run(rt.api(), block, text, textEl);
}
