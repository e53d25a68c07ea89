// Document core: read and write a generated 1 MB / 10,000-block document,
// the same text through marked.lexer and md4c (and the READMEs of the page's packages
// through md4c), and one typing step in a 10,000-block store.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { bundlePageExports, pageRoot } from '../../e2e/page/bundlePage.mjs';

const pageRequire = createRequire(join(pageRoot(), 'package.json'));

async function loadCore() {
  const dir = mkdtempSync(join(tmpdir(), 'oradel-bench-'));
  try {
    const out = await bundlePageExports(
      {
        'editor/model/block.ts': ['newBlock'],
        'editor/markdown/markdownWriter.ts': ['blocksToMarkdown'],
        'editor/markdown/markdownReader.ts': ['markdownToBlocks'],
        'editor/model/documentStore.ts': ['DocumentStore'],
        'editor/markdown/documentSource.ts': ['readDocument'],
        'editor/markdown/documentWriter.ts': ['documentText'],
        'editor/markdown/documentEdit.ts': ['documentEdit'],
        'host/textEdit.ts': ['textEdit'],
      },
      dir,
      { name: 'core.mjs' },
    );
    return await import(pathToFileURL(out).href);
  } finally {
    // The module is loaded by now; the folder may go.
    setTimeout(() => rmSync(dir, { recursive: true, force: true }), 0);
  }
}

// A deterministic mix of every block type, about 100 bytes per block.
function generate(newBlock, count) {
  let seed = 42;
  const rand = () => ((seed = (seed * 48271) % 2147483647) / 2147483647);
  const words = ['alpha', 'beta', '**bold**', '`code`', '[link](http://x.org)', 'gamma', 'delta', 'epsilon', '#tag', '2.', 'x|y'];
  const sentence = (n) => Array.from({ length: n }, () => words[Math.floor(rand() * words.length)]).join(' ');
  const blocks = [];
  while (blocks.length < count) {
    const r = rand();
    if (r < 0.4) blocks.push(newBlock('p', sentence(14)));
    else if (r < 0.5) blocks.push(newBlock('h2', sentence(4)));
    else if (r < 0.65) blocks.push(newBlock('ul', sentence(10), { indent: Math.floor(rand() * 2) }));
    else if (r < 0.72) blocks.push(newBlock('ol', sentence(10)));
    else if (r < 0.8) blocks.push(newBlock('todo', sentence(8), { checked: rand() < 0.5 }));
    else if (r < 0.85) blocks.push(newBlock('quote', sentence(12)));
    else if (r < 0.88) blocks.push(newBlock('callout', sentence(12)));
    else if (r < 0.92) blocks.push(newBlock('code', `${sentence(6)}\n  ${sentence(6)}`, { lang: 'js' }));
    else if (r < 0.94) blocks.push(newBlock('divider', ''));
    else if (r < 0.97) blocks.push(newBlock('table', '', { rows: [['a', 'b'], [sentence(3), sentence(3)]], align: ['left', 'right'] }));
    else blocks.push(newBlock('toggle', sentence(4), { children: [newBlock('p', sentence(10)), newBlock('ul', sentence(6))] }));
  }
  return blocks;
}

// Text as people write it: the READMEs of the page's packages, one after another.
function readmeText() {
  const found = [];
  const walk = (dir, depth) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const path = join(dir, entry.name);
      if (entry.isDirectory() && depth < 4) walk(path, depth + 1);
      else if (entry.isFile() && /^readme\.md$/i.test(entry.name)) found.push(path);
    }
  };
  walk(join(pageRoot(), 'node_modules'), 0);
  return found
    .sort()
    .map((path) => readFileSync(path, 'utf8'))
    .join('\n\n');
}

function timeMs(run, rounds) {
  for (let i = 0; i < 2; i++) run();
  const times = [];
  for (let i = 0; i < rounds; i++) {
    const start = performance.now();
    run();
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  return times[Math.floor(times.length / 2)];
}

const core = await loadCore();
const { marked } = await import(pathToFileURL(pageRequire.resolve('marked')).href);

let blocks = generate(core.newBlock, 10_000);
let text = core.blocksToMarkdown(blocks);
// Grow the blocks' text until the document is about 1 MB.
while (text.length < 1_000_000) {
  blocks = blocks.concat(generate(core.newBlock, 500)).slice(-10_000);
  for (const b of blocks) if (b.type === 'p' && text.length < 1_000_000) b.content += ' more words here';
  text = core.blocksToMarkdown(blocks);
}

const read = timeMs(() => core.markdownToBlocks(text), 15);
const write = timeMs(() => core.blocksToMarkdown(blocks), 15);
const lexer = timeMs(() => marked.lexer(text, { gfm: true }), 15);

// The reader beside md4c's parse of the same text (bench/document/md4c_parse.cpp, built
// when libmd4c-dev is there), timed before the figures below fill the heap.
const besideMd4c = [];
const md4c = process.env.ORADEL_BUILD && join(process.env.ORADEL_BUILD, 'bench/document/document_md4c');
if (md4c && existsSync(md4c)) {
  const dir = mkdtempSync(join(tmpdir(), 'oradel-md4c-'));
  try {
    const ten = core.blocksToMarkdown(Array.from({ length: 10 }, () => blocks).flat());
    const readmes = readmeText();
    const sized = (size) => readmes.repeat(Math.ceil(size / readmes.length)).slice(0, size);
    for (const [label, doc, rounds] of [
      ['1 MB', text, 15],
      ['10 MB', ten, 5],
      ['1 MB of READMEs', sized(1_000_000), 15],
      ['10 MB of READMEs', sized(10_000_000), 5],
    ]) {
      const file = join(dir, 'doc.md');
      writeFileSync(file, doc);
      // Five turns, md4c and the reader one after the other in each: the medians, and the ratios' medians.
      const turns = [];
      for (let turn = 0; turn < 5; turn++) {
        const [ms] = execFileSync(md4c, [file, String(rounds)], { encoding: 'utf8' }).trim().split(' ').map(Number);
        const plain = timeMs(() => core.markdownToBlocks(doc), rounds);
        const sourced = timeMs(() => core.readDocument(doc), rounds);
        turns.push({ ms, plain, sourced });
      }
      const median = (pick) => turns.map(pick).sort((a, b) => a - b)[2];
      const figure = (key) => `${median((t) => t[key]).toFixed(1)} ms ×${median((t) => t[key] / t.ms).toFixed(1)}`;
      besideMd4c.push(
        `reader at ${label}: markdownToBlocks ${figure('plain')}, readDocument ${figure('sourced')}, md4c ${median((t) => t.ms).toFixed(1)} ms`,
      );
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
} else {
  besideMd4c.push('md4c: not built (install libmd4c-dev and build the benchmarks)');
}

const store = new core.DocumentStore(blocks);
const target = blocks[5_000].id;
let n = 0;
const typing = timeMs(() => {
  store.updateContent(target, `typed ${n++}`);
  store.observe();
}, 200);

console.log(`document: ${(text.length / 1e6).toFixed(2)} MB, ${core.markdownToBlocks(text).length} blocks`);
console.log(`read (markdownToBlocks): ${read.toFixed(2)} ms`);
console.log(`write (blocksToMarkdown): ${write.toFixed(2)} ms`);
console.log(`marked.lexer: ${lexer.toFixed(2)} ms`);
console.log(`read / marked.lexer: ${(read / lexer).toFixed(2)}`);
console.log(`typing step (updateContent + observe, 10,000 blocks): ${(typing * 1000).toFixed(1)} us`);
for (const line of besideMd4c) console.log(line);

// A file in its own form: the same text with its blocks on consecutive lines
// where the writer puts a blank line between them, as many real files have.
const own = text.replace(/\n\n(?=[^\n<|`])/g, (m, at) => (at % 3 === 0 ? '\n' : m));
const readOwn = timeMs(() => core.readDocument(own), 15);
const reading = core.readDocument(own);
const ownList = () => reading.blocks.slice();
const writeOwn = timeMs(() => core.documentText({ blocks: ownList(), source: reading.source }), 15);
// One key in the middle block, ten saves in a row: the change read from the two lists, beside
// building both whole texts and comparing them, and beside the same lists written in the
// writer's form only (no file text kept, as every save was before the file's own text was kept).
const middle = Math.floor(reading.blocks.length / 2);
const lists = [reading.blocks];
for (let i = 1; i <= 40; i++)
  lists.push(lists[i - 1].map((b, j) => (j === middle + (i % 10) && b.content !== '' ? { ...b, content: b.content + 'x' } : b)));
const keySaves = (source, rounds) => {
  let step = 1;
  return timeMs(() => {
    const i = step++ % 40 || 1;
    core.documentEdit({ blocks: lists[i - 1], source }, { blocks: lists[i], source });
  }, rounds);
};
// The first saves of a session run before the engine has compiled the writer; later ones after.
const keySave = keySaves(reading.source, 30);
const keyPlain = keySaves(null, 30);
const warm = (source) => {
  keySaves(source, 2000);
  return keySaves(source, 200);
};
const keySaveWarm = warm(reading.source);
const keyPlainWarm = warm(null);
let step = 1;
const keyTexts = timeMs(() => {
  const i = step++ % 40 || 1;
  core.textEdit(
    core.documentText({ blocks: lists[i - 1].slice(), source: reading.source }),
    core.documentText({ blocks: lists[i].slice(), source: reading.source }),
  );
}, 30);
console.log(`read with the file's own text kept (readDocument, ${reading.blocks.length} blocks): ${readOwn.toFixed(2)} ms   (markdownToBlocks ${read.toFixed(2)})`);
console.log(`write a document as read (documentText): ${writeOwn.toFixed(2)} ms   (blocksToMarkdown of the same blocks ${write.toFixed(2)})`);
console.log(`save after one key (documentEdit of two lists): ${(keySave * 1000).toFixed(1)} us   (two whole texts compared: ${keyTexts.toFixed(2)} ms; the writer's form only ${(keyPlain * 1000).toFixed(1)} us)`);
console.log(`  after 2,000 saves: ${(keySaveWarm * 1000).toFixed(1)} us   (the writer's form only ${(keyPlainWarm * 1000).toFixed(1)} us)`);

// The reader stays linear in blocks: the same mix at 20 MB, per block beside 1 MB.
const large = core.blocksToMarkdown(Array.from({ length: 20 }, () => blocks).flat());
const largeBlocks = core.markdownToBlocks(large).length;
const readLarge = timeMs(() => core.markdownToBlocks(large), 3);
const perBlock = (ms, count) => ((ms * 1000) / count).toFixed(2);
console.log(`read 20 MB (${largeBlocks} blocks): ${readLarge.toFixed(1)} ms, ${perBlock(readLarge, largeBlocks)} us per block`);
console.log(`read 1 MB, same mix: ${perBlock(read, blocks.length)} us per block`);
// Nesting and escapes that once took quadratic time or overflowed the stack.
const nested = '<details>\n'.repeat(20_000);
const backslashes = '\\'.repeat(100_000) + '# x';
console.log(`read 20,000 unclosed <details> lines: ${timeMs(() => core.markdownToBlocks(nested), 5).toFixed(1)} ms`);
console.log(`read a paragraph after 100,000 backslashes: ${timeMs(() => core.markdownToBlocks(backslashes), 5).toFixed(1)} ms`);
