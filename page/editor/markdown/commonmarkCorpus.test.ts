// Every CommonMark example: write∘read is a fixed point, and no word
// of the input is lost except through the accepted normalisations below.
import commonmark from 'commonmark-spec';
import { describe, expect, it } from 'vitest';
import { markdownToBlocks } from './markdownReader';
import { blocksToMarkdown } from './markdownWriter';

const examples = commonmark.tests.map((t) => ({ number: t.number, markdown: t.markdown.replace(/→/g, '\t') }));

// Accepted normalisations that drop characters of the input:
// - the number of a numbered item (every item is written "1. ");
// - the case of a to-do's check mark ("X" is written "x");
// - attributes of a toggle's opening tag other than "open".
function acceptedForm(markdown: string): string {
  return markdown
    .replace(/^(\s*)\d+\.(?=\s)/gm, '$1')
    .replace(/\[[xX]\]/g, '[x]')
    .replace(/<details\b[^>]*>/g, (tag) => (/\bopen\b/.test(tag) ? '<details open>' : '<details>'));
}

function wordCounts(text: string): Map<string, number> {
  const counts = new Map<string, number>();
  for (const w of text.toLowerCase().match(/[\p{L}\p{N}]+/gu) ?? []) counts.set(w, (counts.get(w) ?? 0) + 1);
  return counts;
}

function lostWords(input: string, output: string): string[] {
  const have = wordCounts(output);
  const lost: string[] = [];
  for (const [word, count] of wordCounts(acceptedForm(input))) {
    if ((have.get(word) ?? 0) < count) lost.push(word);
  }
  return lost;
}

describe('CommonMark examples', () => {
  it('has the examples', () => {
    expect(examples.length).toBeGreaterThan(600);
  });

  it('write after read is stable for every example', () => {
    const unstable = examples.filter(({ markdown }) => {
      const once = blocksToMarkdown(markdownToBlocks(markdown));
      return blocksToMarkdown(markdownToBlocks(once)) !== once;
    });
    expect(unstable.map((e) => e.number)).toEqual([]);
  });

  it('keeps every word of every example', () => {
    const losses = examples
      .map(({ number, markdown }) => ({ number, lost: lostWords(markdown, blocksToMarkdown(markdownToBlocks(markdown))) }))
      .filter((e) => e.lost.length > 0);
    expect(losses).toEqual([]);
  });
});
