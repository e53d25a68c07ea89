import { afterEach, describe, expect, it } from 'vitest';
import { withScratchRange } from './scratchRange';

afterEach(() => {
  document.body.replaceChildren();
});

describe('the shared Range', () => {
  it('a read inside another read gets a Range of its own, leaving the outer one where it was', () => {
    const p = document.createElement('p');
    p.textContent = 'abcdef';
    document.body.append(p);
    const text = p.firstChild!;
    const seen = withScratchRange((outer) => {
      outer.setStart(text, 1);
      outer.setEnd(text, 4);
      const inner = withScratchRange((r) => {
        r.setStart(text, 0);
        r.setEnd(text, 2);
        return r.toString();
      });
      return [inner, outer.toString()];
    });
    expect(seen).toEqual(['ab', 'bcd']);
  });

  it('after a read, even one that throws, it holds no node of the page', () => {
    const p = document.createElement('p');
    p.textContent = 'abc';
    document.body.append(p);
    let kept: Range | null = null;
    expect(() =>
      withScratchRange((r) => {
        kept = r;
        r.setStart(p.firstChild!, 1);
        r.setEnd(p.firstChild!, 9);
      }),
    ).toThrow();
    expect(kept!.startContainer).toBe(document);
    expect(kept!.collapsed).toBe(true);
  });
});
