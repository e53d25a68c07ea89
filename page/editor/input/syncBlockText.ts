// Stores the displayed text of a block element, or the text an edit made as
// seen gives it, with the typed conversions.
import type { Block, BlockType } from '../model/block';
import type { CaretPlace } from '../model/documentStore';
import { surfaceOf } from '../surface/editingSurface';
import type { DocumentStoreApi } from '../model/useDocumentStore';
import type { EditorRuntime } from '../model/runtime';
import { visibleText } from '../surface/useEditableSurface';
import { oneStep } from '../model/oneStep';
import { matchPrefix, wholeForm } from './typedForms';
import { withoutLoneSurrogates } from '../inline/characters';

interface Rule {
  applies(block: Block, text: string): boolean;
  /** `place`: the caret of an edit the editor made, not the element. */
  run(api: DocumentStoreApi, block: Block, text: string, place?: CaretPlace): void;
}

const NO_CONVERSION = new Set<BlockType>(['divider', 'code']);

function shortText(type: BlockType): Rule {
  return {
    applies: (block, text) =>
      !NO_CONVERSION.has(block.type) && wholeForm(text) === type && insertedInto(block.content, text, text.length),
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
    run: (api, block, text) => {
      const m = matchPrefix(text)!;
      // The typed prefix goes from the element too, which a kept element (a bullet item becoming a numbered one) is shown.
      oneStep(api, () => {
        api.changeType(block.id, m.type);
        api.updateContent(block.id, m.rest, { offset: 0, face: 'source' });
      });
      api.focusAt(block.id, 0);
    },
  },
  shortText('toggle'),
  shortText('code'),
  {
    // A divider takes no caret: typing goes on in a new paragraph below it.
    applies: shortText('divider').applies,
    run: (api, block) => {
      let below = '';
      oneStep(api, () => {
        api.changeType(block.id, 'divider', true);
        below = api.insertAfter(block.id, 'p');
      });
      api.focusAt(below, 0);
    },
  },
  {
    // Plain typing.
    applies: () => true,
    run: (api, block, text, place) => api.updateContent(block.id, text, place),
  },
];

/** Stores `text` as the block's text with the typed conversions; `place`: set by the editor, shown with that caret. */
export function storeText(rt: EditorRuntime, id: string, given: string, place?: CaretPlace): void {
  const block = rt.block(id);
  if (!block) return;
  // Half a character is no text a file can hold: it goes, the caret staying beside what it stood beside.
  const text = withoutLoneSurrogates(given);
  if (text !== given && place && 'offset' in place) {
    const shift = (at: number) => withoutLoneSurrogates(given.slice(0, at)).length;
    place = { ...place, offset: shift(place.offset), ...(place.to !== undefined ? { to: shift(place.to) } : {}) };
  }
  // A toggle's title is its text as typed.
  if (block.type === 'toggle') return rt.api().updateContent(id, text, place);
  TYPING_RULES.find((rule) => rule.applies(block, text))!.run(rt.api(), block, text, place);
}

export function syncBlockText(rt: EditorRuntime, blockEl: HTMLElement): void {
  const id = blockEl.closest('[data-block-id]')?.getAttribute('data-block-id');
  if (!id || rt.block(id)?.type === 'toggle') return;
  const textEl = blockEl.querySelector<HTMLElement>('.block__text') ?? blockEl;
  // A rendered element shows the stored content without its markers: nothing was typed into it.
  if (surfaceOf(textEl)?.state === 'rendered' && !surfaceOf(textEl)?.literal) return;
  storeText(rt, id, visibleText(textEl).replace(/\u00a0/g, ' '));
}
