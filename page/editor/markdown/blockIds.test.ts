import { describe, expect, it, vi } from 'vitest';
import { flattenBlocks } from '../model/blockTree';
import type { SourcedReading } from './documentSource';

const text = '# Notes\n\n<details>\n<summary>More</summary>\n\n- inner\n\n</details>\n\npara\n\n| a |\n|---|\n| b |\n';

// A fresh copy of the modules stands for the page after a reload.
async function loadPage() {
  vi.resetModules();
  const { readDocument } = await import('./documentSource');
  const { markdownToBlocks } = await import('./markdownReader');
  return { readDocument, markdownToBlocks };
}

const ids = (reading: SourcedReading) => flattenBlocks(reading.blocks).map((b) => b.id);

describe('block ids across documents and reloads', () => {
  it('never repeats an id, in one page or after a reload', async () => {
    const first = await loadPage();
    const a = first.readDocument(text);
    const b = first.readDocument(text);
    const c = first.markdownToBlocks(text);
    const again = await loadPage();
    const d = again.readDocument(text);
    const e = again.markdownToBlocks(text);
    const all = [...ids(a), ...ids(b), ...flattenBlocks(c).map((x) => x.id), ...ids(d), ...flattenBlocks(e).map((x) => x.id)];
    expect(all).toHaveLength(5 * ids(a).length);
    expect(new Set(all).size).toBe(all.length);
  });

  it("finds a block's entry by its id only in the reading that made it", async () => {
    const first = await loadPage();
    const a = first.readDocument(text);
    const b = first.readDocument(text);
    const d = (await loadPage()).readDocument(text);
    for (const [mine, others] of [
      [a, [b, d]],
      [b, [a, d]],
      [d, [a, b]],
    ] as const) {
      for (const entry of mine.source.entries) expect(mine.source.byId.get(entry.block.id)).toBe(entry);
      for (const other of others) for (const id of ids(other)) expect(mine.source.byId.get(id)).toBeUndefined();
    }
    // Blocks inside a toggle have lines, not entries.
    const inner = a.blocks[1].children![0];
    expect(a.source.byId.get(inner.id)).toBeUndefined();
    expect(a.source.innerLines.get(inner.id)).toEqual({ first: 6, last: 6 });
    expect(a.source.byId.get('')).toBeUndefined();
  });
});
