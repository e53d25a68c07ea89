import { describe, expect, it } from 'vitest';
import { newBlock, type Block } from '../model/block';
import { covers, RowGeometry, samePlan } from './rowGeometry';

const MARGINS: Record<string, { top: number; bottom: number }> = {
  p: { top: 12, bottom: 12 },
  h1: { top: 32, bottom: 32 },
  divider: { top: 8, bottom: 8 },
};

// Lays the whole column out the way the engine does: adjacent margins collapse.
function wholeColumn(blocks: Block[], height: (b: Block) => number) {
  const tops: number[] = [];
  let y = 0;
  let below = 0;
  blocks.forEach((b, i) => {
    const m = MARGINS[b.type];
    y += i === 0 ? m.top : Math.max(below, m.top);
    tops.push(y);
    y += height(b);
    below = m.bottom;
  });
  return { tops, total: y + below };
}

// Lays out only the planned rows, with each gap as a box between them.
function plannedColumn(
  blocks: Block[],
  g: RowGeometry,
  from: number,
  to: number,
  pinned: number[],
  height: (b: Block) => number,
  ends = 0,
) {
  const plan = g.plan(blocks, from, to, pinned, ends);
  const tops = new Map<number, number>();
  let y = 0;
  let below = 0; // the margin still open below the last box
  plan.segments.forEach((s, k) => {
    if (plan.gapsBefore[k] > 0 || k > 0) {
      y += below + plan.gapsBefore[k];
      below = 0;
    }
    for (let i = s.from; i < s.to; i++) {
      const m = MARGINS[blocks[i].type];
      y += i === s.from && plan.gapsBefore[k] === 0 && k === 0 ? m.top : Math.max(below, m.top);
      tops.set(i, y);
      y += height(blocks[i]);
      below = m.bottom;
    }
  });
  return { plan, tops, total: y + below + plan.gapAfter };
}

describe('row geometry', () => {
  const types = ['h1', 'p', 'p', 'divider', 'p', 'h1', 'divider', 'p', 'p', 'h1'] as const;
  const blocks = Array.from({ length: 200 }, (_, i) => newBlock(types[i % types.length], 'x'.repeat((i * 37) % 300)));
  const heightOf = (b: Block) => 20 + (b.content.length % 50);

  it.each([
    ['the top', 0, 600, []],
    ['the middle', 4000, 4900, []],
    ['the end', 1e6, 1e6 + 900, []],
    ['the middle with a row pinned far above and one far below', 4000, 4900, [3, 180]],
    ['a pinned first row only', 1e6, 1e6, [0]],
    ['the middle with 500 px of each end', 4000, 4900, [], 500],
    ['the end with 500 px of each end', 1e6, 1e6 + 900, [], 500],
  ] as const)('at %s, built rows sit where the whole column has them', (_name, from, to, pinned, ends: number = 0) => {
    const g = new RowGeometry((type) => MARGINS[type]);
    for (const b of blocks) g.measure(b, heightOf(b));
    const whole = wholeColumn(blocks, heightOf);
    const planned = plannedColumn(blocks, g, from, to, [...pinned], heightOf, ends);
    expect(planned.tops.size).toBeGreaterThan(0);
    expect(planned.tops.size).toBeLessThan(blocks.length);
    for (const [i, y] of planned.tops) expect(y).toBeCloseTo(whole.tops[i], 6);
    expect(planned.total).toBeCloseTo(whole.total, 6);
    for (const p of pinned) expect(planned.tops.has(p)).toBe(true);
    // Every row within `ends` of either end of the column is built, and no other row above the screen
    // (past the end, the screen is the column's last).
    const screenTop = from >= whole.total ? whole.total - (to - from) : from;
    blocks.forEach((b, i) => {
      const [top, bottom] = [whole.tops[i], whole.tops[i] + heightOf(b)];
      const nearEnd = top < ends || bottom > whole.total - ends;
      if (nearEnd) expect(planned.tops.has(i), `row ${i}`).toBe(true);
      else if (bottom <= screenTop && !pinned.includes(i as never)) expect(planned.tops.has(i), `row ${i}`).toBe(false);
    });
  });

  it.each([
    ['a screen inside the built end', (total: number) => [total - 400, total + 20], true],
    ['a screen reaching above the built end', (total: number) => [total - 700, total - 100], false],
    ['a screen at the top, inside the built start', () => [-8, 400], true],
    ['a screen in the middle, built nowhere', (total: number) => [total / 2, total / 2 + 300], false],
  ] as const)('tells whether built rows cover %s', (_name, screen, covered) => {
    const g = new RowGeometry((type) => MARGINS[type]);
    for (const b of blocks) g.measure(b, heightOf(b));
    const { total } = wholeColumn(blocks, heightOf);
    const plan = g.plan(blocks, 0, 10, [], 500);
    const [from, to] = screen(total);
    expect(covers(g, blocks, plan, from, to)).toBe(covered);
  });

  it('estimates rows never measured from the rows of their type, and forgets rows that left', () => {
    const g = new RowGeometry((type) => MARGINS[type]);
    const short = newBlock('p', 'a');
    const long = newBlock('p', 'a'.repeat(400));
    g.setWidth(720);
    g.measure(short, 30);
    // One measured line of 30 px: a text of five lines is estimated at five.
    expect(g.height(long)).toBeCloseTo(150, 6);
    g.measure(long, 120);
    expect(g.height(long)).toBe(120);
    g.retain([short.id]);
    expect(g.height(long)).toBeCloseTo(150, 6);
  });

  it('leaves the estimates, and so the gaps, as they are while a built row grows, until a new row is measured', () => {
    const g = new RowGeometry((type) => MARGINS[type]);
    g.setWidth(720);
    const typed = newBlock('p', 'a');
    const unbuilt = newBlock('p', 'b');
    g.measure(typed, 30);
    const list = [typed, unbuilt, newBlock('p', 'c')];
    const before = g.plan(list, 0, 20, []);
    // A key wraps the typed row onto a second line: its own height follows, the others' estimate does not.
    g.measure(typed, 60);
    expect(g.height(typed)).toBe(60);
    expect(g.height(unbuilt)).toBeCloseTo(30, 6);
    expect(before.segments).toEqual([{ from: 0, to: 1 }]);
    expect(samePlan(g.plan(list, 0, 20, []), before)).toBe(true);
    // The next row measured brings the grown row into the estimate: (60 + 40) / 2 lines.
    const next = newBlock('p', 'd');
    g.measure(next, 40);
    expect(g.height(unbuilt)).toBeCloseTo(50, 6);
    // A grown row that leaves is taken out of the estimate as it was last counted.
    g.measure(typed, 90);
    g.retain([unbuilt.id, next.id]);
    expect(g.height(unbuilt)).toBeCloseTo(40, 6);
  });

  it('keeps the height of a row showing an image out of the estimate of plain text', () => {
    const g = new RowGeometry((type) => MARGINS[type]);
    g.setWidth(720);
    g.measure(newBlock('p', 'a'), 30);
    g.measure(newBlock('p', '![](tall.png)'), 800);
    expect(g.height(newBlock('p', 'b'))).toBeCloseTo(30, 6);
    // Another image row is estimated from the measured one.
    expect(g.height(newBlock('p', 'x <img src="a.png"> y'))).toBeCloseTo(800, 6);
  });

  it('counts the lines a row shows: a link address takes none, the other markers keep their room', () => {
    const g = new RowGeometry((type) => MARGINS[type]);
    g.setWidth(720); // 90 characters a line
    g.measure(newBlock('p', 'x'.repeat(80)), 24);
    const address = `https://example.org/${'a'.repeat(100)}`;
    expect(g.height(newBlock('p', `${'x'.repeat(70)} [a link](${address})`))).toBeCloseTo(24, 6);
    expect(g.height(newBlock('p', `${'x'.repeat(70)} ![a](${address})`))).toBeCloseTo(24, 6);
    expect(g.height(newBlock('p', `${'x'.repeat(86)} **b**`))).toBeCloseTo(48, 6);
    expect(g.height(newBlock('p', 'x'.repeat(180)))).toBeCloseTo(48, 6);
  });

  describe('tops read again', () => {
    const list = [newBlock('p', 'a'), newBlock('h1', 'b'), newBlock('p', 'c'.repeat(200)), newBlock('divider', '')];
    // The same history, its tops read only at the end.
    const built = (margins: (type: string) => { top: number; bottom: number } | null = (t) => MARGINS[t]) => {
      const g = new RowGeometry(margins);
      g.setWidth(720);
      g.measure(list[0], 30);
      g.measure(list[1], 40);
      return g;
    };
    it.each([
      ['a built row measured again at another height', (g: RowGeometry) => g.measure(list[0], 90)],
      ['a new row measured, which changes the estimates', (g: RowGeometry) => g.measure(list[3], 16)],
      ['another width', (g: RowGeometry) => g.setWidth(300)],
      ['a measured row that left the document', (g: RowGeometry) => g.retain([list[1].id, list[2].id])],
    ])('after %s are those of a geometry that never read them', (_name, change) => {
      const g = built();
      const before = g.tops(list).total;
      change(g);
      const fresh = built();
      change(fresh);
      expect(g.tops(list)).toEqual(fresh.tops(list));
      expect(g.tops(list).total).not.toBeCloseTo(before, 6);
    });

    it('take in the margins once the column can be read', () => {
      let ready = false;
      const g = built((type) => (ready ? MARGINS[type] : null));
      const early = g.tops(list).total;
      ready = true;
      expect(g.tops(list)).toEqual(built().tops(list));
      expect(g.tops(list).total).toBeGreaterThan(early);
    });
  });

  it('answers no margins until the column can be read, then reads them once', () => {
    let reads = 0;
    let ready = false;
    const g = new RowGeometry((type) => (ready ? (reads++, MARGINS[type]) : null));
    expect(g.marginsOf('p')).toEqual({ top: 0, bottom: 0 });
    ready = true;
    expect(g.marginsOf('p')).toEqual(MARGINS.p);
    g.marginsOf('p');
    expect(reads).toBe(1);
  });
});
