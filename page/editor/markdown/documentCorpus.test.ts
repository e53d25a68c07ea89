// Real markdown none of us wrote (the READMEs, changelogs and histories of the
// page's packages): opening and saving gives the same bytes; a word changed in
// one block changes that block's lines and nothing else; undo gives the bytes
// back. A file that fails prints itself as a small case for the writer's table.
/// <reference types="vite/client" />
import { describe, expect, it } from 'vitest';
import type { Block } from '../model/block';
import { DocumentStore } from '../model/documentStore';
import { readDocument } from './documentSource';
import { documentText } from './documentWriter';
import { markdownToBlocks } from './markdownReader';
import { sameBlockLists } from './sameBlocks';

const FOUND = import.meta.glob<string>(
  ['../../node_modules/**/{README,Readme,readme,CHANGELOG,Changelog,changelog,HISTORY,History,history}.{md,markdown}'],
  { query: '?raw', import: 'default', eager: true },
);

// Each text once, however many packages ship it.
function corpus(): { path: string; text: string }[] {
  const seen = new Map<string, string>();
  for (const [path, text] of Object.entries(FOUND)) if (!seen.has(text)) seen.set(text, path.replace('../../node_modules/', ''));
  return [...seen].map(([text, path]) => ({ path, text }));
}

const FILES = corpus();

function rand(seed: number): (n: number) => number {
  let s = seed;
  return (n) => (s = (s * 48271) % 2147483647) % n;
}

function hashOf(text: string): number {
  let h = 7;
  for (let i = 0; i < text.length; i++) h = (h * 31 + text.charCodeAt(i)) % 2147483647;
  return h || 1;
}

// The lines around a block as a small case: where a failure is, and what is there.
function caseOf(text: string, first: number, last: number): string {
  const lines = text.split('\n');
  return JSON.stringify(lines.slice(Math.max(0, first - 3), last + 2).join('\n'));
}

const WORD = /[A-Za-z]{3,}/g;
const HAS_WORD = /[A-Za-z]{3,}/;

describe('real markdown files', () => {
  it('are there to test with', () => {
    expect(FILES.length).toBeGreaterThan(100);
  });

  it.each(FILES.map((f) => [f.path, f.text]))('%s: one word changed changes that block’s lines only', (_path, text) => {
    const { blocks, source } = readDocument(text);
    const store = new DocumentStore();
    store.replaceAll(blocks, null, source);
    store.observe();
    const write = () => documentText({ blocks: store.blocks, source: store.source });
    expect(write()).toBe(text);

    const next = rand(hashOf(text));
    const editable = source.entries.filter((e) => e.block.type !== 'table' && HAS_WORD.test(e.block.content));
    if (editable.length === 0) return;
    const entry = editable[next(editable.length)];
    const block: Block = entry.block;
    const words = [...block.content.matchAll(WORD)];
    const word = words[next(words.length)];
    const at = word.index ?? 0;
    store.updateContent(block.id, block.content.slice(0, at) + 'Zebra' + block.content.slice(at + word[0].length));
    store.observe();
    const out = write();

    // Everything before the block's first line and after its last is the file's own.
    const lines = text.split('\n');
    const outLines = out.split('\n');
    const before = lines.slice(0, entry.lines.first - 1);
    const after = lines.slice(entry.lines.last);
    const where = caseOf(text, entry.lines.first, entry.lines.last);
    const kept =
      outLines.slice(0, before.length).join('\n') === before.join('\n') &&
      outLines.slice(outLines.length - after.length).join('\n') === after.join('\n');
    expect(kept, where).toBe(true);
    // A block of one line stays one changed line.
    if (entry.lines.first === entry.lines.last) expect(outLines.length, where).toBe(lines.length);
    expect(sameBlockLists(markdownToBlocks(out), store.blocks), where).toBe(true);

    store.undo();
    expect(write()).toBe(text);
  });
});
