// A heading that names the document, then paragraphs of about 200 bytes mixing
// plain words, bold, code and links, from a seeded generator (Park–Miller: its
// product stays exact in a double, so every word and mark comes up).
export function paragraphDocument(name, blocks, seed) {
  const words = ['alpha', 'beta', '**bold**', '`code`', 'gamma', 'delta', 'epsilon', '[link](http://x.org)'];
  let s = seed;
  const word = () => words[(s = (s * 48271) % 2147483647) % words.length];
  const out = [`# ${name}`];
  for (let i = 1; i < blocks; i++) out.push(Array.from({ length: 34 }, word).join(' '));
  return out.join('\n\n');
}
