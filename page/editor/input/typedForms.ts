// What typing turns a block into: a prefix before its text ("## ", "- ", "1. ",
// "[] ", "« ") or a short text alone ("> ", "```", "---"). The first form that
// matches is taken, so longer heading prefixes come first.
import type { BlockType } from '../model/block';

export interface PrefixMatch {
  type: BlockType;
  rest: string;
}

const TYPED_FORMS: { form: RegExp | string; type: BlockType }[] = [
  { form: /^###### /, type: 'h6' },
  { form: /^##### /, type: 'h5' },
  { form: /^#### /, type: 'h4' },
  { form: /^### /, type: 'h3' },
  { form: /^## /, type: 'h2' },
  { form: /^# /, type: 'h1' },
  { form: /^[*+-] /, type: 'ul' },
  { form: /^1\. /, type: 'ol' },
  { form: /^\[ ?\] /, type: 'todo' },
  { form: /^["«] /, type: 'quote' },
  { form: '> ', type: 'toggle' },
  { form: '\u0060\u0060\u0060', type: 'code' },
  { form: '---', type: 'divider' },
];

/** The block a typed prefix makes, and the text after it; null when `text` starts with none. */
export function matchPrefix(text: string): PrefixMatch | null {
  for (const { form, type } of TYPED_FORMS) {
    if (typeof form === 'string') continue;
    const m = form.exec(text);
    if (m) return { type, rest: text.slice(m[0].length) };
  }
  return null;
}

/** The block that `text` typed alone makes; null when it is no such short text. */
export function wholeForm(text: string): BlockType | null {
  return TYPED_FORMS.find(({ form }) => form === text)?.type ?? null;
}
