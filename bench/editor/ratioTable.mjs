// The side-by-side figures as one table: per engine and size, each measure's
// median over the rounds for the block editor, ProseMirror and the textarea,
// and the editor's ratio to each, taken within every round.
const pct = (list, p) => {
  const s = [...list].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor((p / 100) * s.length))];
};
const median = (list) => pct(list, 50);

// [measure, then for a round's figures: [block editor, ProseMirror, textarea]]
const MEASURES = [
  ['open → first paint', (r) => [r.mount, r.pmMount, r.taMount]],
  ['the last row, scrolled to right after opening', (r) => [r.firstAllRows, r.pmAllRows, r.taEnd]],
  ['back to the top → painted', (r) => [r.side.top, r.pmSide.top, r.taSide.top]],
  ['scroll to the end → fully painted', (r) => [r.side.end, r.pmSide.end, r.taSide.end]],
  ['keystroke median', (r) => [pct(r.keys, 50), pct(r.pmKeys, 50), pct(r.taKeys, 50)]],
  ['keystroke p95', (r) => [pct(r.keys, 95), pct(r.pmKeys, 95), pct(r.taKeys, 95)]],
  ['undo of one typed key → frame', (r) => [r.side.undoKey, r.pmSide.undoKey, r.taSide.undoKey]],
  ['redo of it → frame', (r) => [r.side.redoKey, r.pmSide.redoKey, r.taSide.redoKey]],
  ['paste of 100 lines → settled', (r) => [r.side.paste100, r.pmSide.paste100, r.taSide.paste100]],
  ['undo of that paste → settled', (r) => [r.side.paste100Undo, r.pmSide.paste100Undo, r.taSide.paste100Undo]],
  ['paste of 1,000 lines → settled', (r) => [r.side.paste1000, r.pmSide.paste1000, r.taSide.paste1000]],
  ["Enter at a paragraph's start → frame", (r) => [r.side.enter, r.pmSide.enter, r.taSide.enter]],
  ["Backspace at a paragraph's start (join) → frame", (r) => [r.side.backspace, r.pmSide.backspace, r.taSide.backspace]],
];

const ms = (x) => x.toFixed(1);
const times = (x) => `×${x.toFixed(2)}`;

/** rounds: [{ engine, size, r }], r as the editor benchmark's `measure` returns it. */
export function printRatioTable(rounds) {
  const groups = new Map();
  for (const { engine, size, r } of rounds) {
    const key = `${engine} ${size}`;
    if (!groups.has(key)) groups.set(key, { engine, size, list: [] });
    groups.get(key).list.push(r);
  }
  console.log('\nthe block editor beside ProseMirror and a textarea, ms, median of the rounds; ratios within each round (median, then each round)');
  console.log('| measure | engine | blocks | this editor | ProseMirror | textarea | ×ProseMirror | rounds | ×textarea |');
  console.log('|---|---|---|---|---|---|---|---|---|');
  for (const [name, of] of MEASURES) {
    for (const { engine, size, list } of groups.values()) {
      const figures = list.map(of);
      const vsPm = figures.map(([e, p]) => e / p);
      const vsTa = figures.map(([e, , t]) => e / t);
      const [e, p, t] = [0, 1, 2].map((i) => median(figures.map((f) => f[i])));
      console.log(
        `| ${name} | ${engine} | ${size.toLocaleString('en')} | ${ms(e)} | ${ms(p)} | ${ms(t)} | ${times(median(vsPm))} | ${vsPm.map(times).join(' ')} | ${times(median(vsTa))} |`,
      );
    }
  }
}
