import { describe, expect, it } from 'vitest';
import { placeInWindow, type Placement } from './placeInWindow';

const view = { width: 1000, height: 800 };
const menu = { width: 240, height: 300 };

describe('placeInWindow', () => {
  const cases: [string, Placement, { top: number; left: number }][] = [
    ['fits where asked', { top: 100, left: 100 }, { top: 100, left: 100 }],
    ['no room below: opens above its anchor', { top: 700, left: 100, bottomAbove: 680 }, { top: 380, left: 100 }],
    ['no room below nor above: moves up to the bottom edge', { top: 700, left: 100, bottomAbove: 200 }, { top: 492, left: 100 }],
    ['no room below, no other side given: moves up', { top: 700, left: 100 }, { top: 492, left: 100 }],
    ['no room right: opens left of its anchor', { top: 100, left: 900, rightBefore: 880 }, { top: 100, left: 640 }],
    ['no room right nor left: moves in from the right edge', { top: 100, left: 900, rightBefore: 100 }, { top: 100, left: 752 }],
    ['past the top and left edges: moves in', { top: -50, left: -20 }, { top: 8, left: 8 }],
  ];
  it.each(cases)('%s', (_name, at, placed) => {
    expect(placeInWindow(at, menu, view)).toEqual(placed);
  });

  it('a panel larger than the window keeps its top-left corner inside', () => {
    expect(placeInWindow({ top: 300, left: 300, bottomAbove: 290 }, { width: 2000, height: 900 }, view)).toEqual({
      top: 8,
      left: 8,
    });
  });
});
