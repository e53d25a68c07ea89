// Builds only the rows on and near the screen, so opening, switching to and
// typing in a long document cost what one screen costs. The rows that hold
// the focus, the store's focus request or the selection stay built wherever
// they are, so keys, carets and the agent's selection never lose their
// elements. Rows are measured as they are built; the rest is estimated, and
// when built rows replace an estimate, the first row on screen is kept where
// it was.
import { useLayoutEffect, useMemo, useRef, useState, type RefObject } from 'react';
import { flushSync } from 'react-dom';
import type { Block } from '../model/block';
import type { BlockFeed, FeedView } from './blockFeed';
import { whenIdle } from './whenIdle';
import { covers, RowGeometry, samePlan, type Margins, type RowPlan } from './rowGeometry';

export interface RowWindow {
  ids: readonly string[];
  gapsBefore: ReadonlyMap<string, number>;
  gapAfter: number;
}

// Built beyond each edge of the screen, in screen heights; a scroll builds
// again only once less than half of that is left.
const AHEAD = 1;
// Built at the start and the end of the column, in screen heights, so a jump
// to either end (Ctrl+Home/End, the thumb dragged to a stop) finds its screen
// built even where the estimates were short: one screen right after the first
// paint, the rest in idle time. The rows ahead of it follow the jump, in idle
// time too.
const ENDS = 1.25;
// An idle slice's share of time, and the least it adds (about a row).
const SLICE_MS = 6;
const MIN_STEP_PX = 24;
// The passes after a change of the list that measure their new rows at once,
// and the fewest new rows that make a change of the list one to settle at once.
const SETTLE_PASSES = 3;
const SETTLE_ROWS = 4;

interface Anchor {
  id: string;
  el: Element;
  top: number;
}

// Test DOMs without layout have nothing to measure.
class NoResizeObserver {
  constructor(_cb: ResizeObserverCallback) {}
  observe(): void {}
  unobserve(): void {}
  disconnect(): void {}
}

function scrollerOf(el: HTMLElement): HTMLElement | null {
  for (let p = el.parentElement; p; p = p.parentElement) {
    const y = getComputedStyle(p).overflowY;
    if (y === 'auto' || y === 'scroll') return p;
  }
  return null;
}

/** The row element an anchor was taken from, or the one built for its id since. */
function rowElement(inner: HTMLElement, a: Anchor): Element | null {
  if (a.el.parentNode === inner && a.el.getAttribute('data-block-id') === a.id) return a.el;
  return inner.querySelector(`:scope > [data-block-id="${CSS.escape(a.id)}"]`);
}

/** The top-level row that holds `node`. */
export function topRowOf(node: Node | null, inner: HTMLElement): string | null {
  let el: Node | null = node;
  while (el && el.parentNode !== inner) el = el.parentNode;
  return el instanceof HTMLElement ? el.getAttribute('data-block-id') : null;
}

function readMargins(inner: HTMLElement | null, type: string): Margins | null {
  if (!inner?.isConnected) return null;
  const probe = document.createElement('div');
  probe.className = `block-row block-row--${type}`;
  probe.style.display = 'none';
  inner.append(probe);
  const style = getComputedStyle(probe);
  const margins = { top: parseFloat(style.marginTop) || 0, bottom: parseFloat(style.marginBottom) || 0 };
  probe.remove();
  return margins;
}

function indexOfBlocks(list: readonly Block[]): Map<string, number> {
  const out = new Map<string, number>();
  const add = (blocks: Block[] | undefined, top: number) => {
    for (const b of blocks ?? []) {
      out.set(b.id, top);
      add(b.children, top);
    }
  };
  list.forEach((b, i) => {
    out.set(b.id, i);
    add(b.children, i);
  });
  return out;
}

export function useRowWindow(
  view: FeedView,
  feed: BlockFeed,
  innerRef: RefObject<HTMLElement | null>,
  focusId: string | null,
): RowWindow {
  const geometry = useMemo(() => new RowGeometry((type) => readMargins(innerRef.current, type)), [innerRef]);
  // The part of the column to build, in pixels from its top: the screen and some.
  // The first pass builds one screen; the rows ahead come after it has painted.
  const range = useRef({ from: 0, to: typeof window !== 'undefined' ? window.innerHeight : 1000 });
  const pins = useRef({ focused: null as string | null, selection: [] as string[], request: focusId });
  pins.current.request = focusId;
  const anchor = useRef<Anchor | null>(null);
  // How much of each end of the column is built besides the screen, in pixels.
  const ends = useRef(0);
  const endsRestart = useRef(false);
  const [tick, setTick] = useState(0);
  const latest = useRef<{ plan: RowPlan | null; view: FeedView }>({ plan: null, view });

  // The blocks of a list of rows, taken once per list: built rows are measured
  // anyway, and a row edited while hidden (an undo) is only estimated from the
  // text it had until it is built again.
  const listCache = useRef<{ view: FeedView | null; blocks: Block[]; index: Map<string, number> }>({
    view: null,
    blocks: [],
    index: new Map(),
  });
  const listOf = (v: FeedView) => {
    const c = listCache.current;
    if (c.view !== v) {
      const blocks = v.ids.map((id) => feed.get(id)!);
      listCache.current = { view: v, blocks, index: indexOfBlocks(blocks) };
    }
    return listCache.current;
  };

  const planFor = (v: FeedView): RowPlan => {
    const { blocks, index } = listOf(v);
    const p = pins.current;
    const pinned: number[] = [];
    for (const id of [p.focused, p.request, ...p.selection]) {
      const i = id ? index.get(id) : undefined;
      if (i !== undefined) pinned.push(i);
    }
    // A selection across rows keeps every row between its ends.
    if (p.selection.length === 2) {
      const a = index.get(p.selection[0]);
      const b = index.get(p.selection[1]);
      if (a !== undefined && b !== undefined) for (let i = Math.min(a, b); i <= Math.max(a, b); i++) pinned.push(i);
    }
    return geometry.plan(blocks, range.current.from, range.current.to, pinned, ends.current);
  };

  // A caret asked into a row beyond what is built brings the screen to it
  // (the focus scrolls it into view): the rows around it are built at once,
  // rather than those of the screen it leaves and then, a pass later, its own.
  const lastRequest = useRef<string | null>(focusId);
  const aimAtRequest = (v: FeedView) => {
    if (focusId === lastRequest.current) return;
    lastRequest.current = focusId;
    if (!focusId) return;
    const { blocks, index } = listOf(v);
    const i = index.get(focusId);
    if (i === undefined) return;
    const { tops, heights } = geometry.tops(blocks);
    const cur = range.current;
    if (tops[i] + heights[i] > cur.from && tops[i] < cur.to) return;
    const half = (cur.to - cur.from) / 2;
    const middle = tops[i] + heights[i] / 2;
    range.current = { from: Math.max(0, middle - half), to: middle + half };
  };

  const lastIds = useRef<readonly string[] | null>(null);
  const plan = useMemo(() => {
    if (lastIds.current !== view.ids) {
      const old = lastIds.current;
      // Another document: its ends are built anew after its first screen has painted.
      if (old && old[0] !== view.ids[0] && old[old.length - 1] !== view.ids[view.ids.length - 1]) {
        ends.current = 0;
        endsRestart.current = true;
      }
      lastIds.current = view.ids;
      geometry.retain(view.ids);
    }
    aimAtRequest(view);
    return planFor(view);
    // `tick` is how a scroll, a measurement or a pin asks for a new plan.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [view, tick, focusId]);
  latest.current = { plan, view };

  const window_ = useMemo<RowWindow>(() => {
    const ids: string[] = [];
    const gapsBefore = new Map<string, number>();
    plan.segments.forEach((s, k) => {
      const first = view.ids[s.from];
      if (plan.gapsBefore[k] > 0 || k > 0) gapsBefore.set(first, plan.gapsBefore[k]);
      for (let i = s.from; i < s.to; i++) ids.push(view.ids[i]);
    });
    return { ids, gapsBefore, gapAfter: plan.gapAfter };
  }, [plan, view]);

  // The screen, the rows' sizes and the pins, followed from the DOM.
  const refresh = useRef<(now?: boolean) => void>(() => {});
  const scrollerRef = useRef<HTMLElement | null>(null);
  useLayoutEffect(() => {
    const inner = innerRef.current;
    if (!inner) return;
    const scroller = scrollerOf(inner);
    scrollerRef.current = scroller;
    let frame = 0;
    let lastWidth = -1;

    const screen = () => {
      const box = inner.getBoundingClientRect();
      const top = scroller ? Math.max(scroller.getBoundingClientRect().top, 0) : 0;
      const bottom = Math.min(scroller ? scroller.getBoundingClientRect().bottom : window.innerHeight, window.innerHeight);
      return { top: top - box.top, bottom: bottom - box.top, height: Math.max(bottom - top, 1), box };
    };

    // Only a row the screen shows: one built far below it (a pinned row, the
    // column's end) still stands where stale estimates put it.
    const firstRowOnScreen = (s: ReturnType<typeof screen>): Anchor | null => {
      const [top, bottom] = [s.box.top + s.top, s.box.top + s.bottom];
      for (let el = inner.firstElementChild; el; el = el.nextElementSibling) {
        const id = el.getAttribute('data-block-id');
        if (!id) continue;
        const r = el.getBoundingClientRect();
        if (r.top >= bottom) return null;
        if (r.bottom > top) return { id, el, top: r.top };
      }
      return null;
    };

    // The first row on screen, where it stood and the scroll it stood at, taken
    // after every plan and in the frame of every scroll. A row above it that
    // grows (an image loading) is taken back in the same frame, before it paints.
    let held: (Anchor & { scrollTop: number }) | null = null;
    const scrollerTop = () => (scroller ? scroller.getBoundingClientRect().top : 0);
    const holdAt = (a: Anchor | null) => {
      held = a && scroller ? { ...a, top: a.top - scrollerTop(), scrollTop: scroller.scrollTop } : null;
    };
    const hold = () => holdAt(scroller ? firstRowOnScreen(screen()) : null);
    holdRef.current = hold;
    const keepHeld = () => {
      const h = held;
      // Scrolled since (by the user or a caret brought into view): nothing to take back.
      if (!h || !scroller || scroller.scrollTop !== h.scrollTop) return;
      const el = rowElement(inner, h);
      if (!el) return;
      const delta = el.getBoundingClientRect().top - scrollerTop() - h.top;
      if (Math.abs(delta) >= 1) scroller.scrollTop += delta;
    };

    // How far the first row on screen stands from where the estimates put it.
    const shiftOfFirstRow = (s: ReturnType<typeof screen>, a: Anchor | null) => {
      if (!a) return 0;
      const { blocks, index } = listOf(latest.current.view);
      const i = index.get(a.id);
      if (i === undefined || blocks[i]?.id !== a.id) return 0;
      const shift = geometry.tops(blocks).tops[i] - (a.top - s.box.top);
      return Math.abs(shift) >= 1 ? shift : 0;
    };

    // The selection's rows, kept while the focus is elsewhere (the agent still
    // reads it); true when they changed.
    const pinSelection = () => {
      const sel = document.getSelection();
      if (sel && sel.rangeCount > 0 && sel.anchorNode && !inner.contains(sel.anchorNode)) return false;
      const a = sel?.anchorNode ? topRowOf(sel.anchorNode, inner) : null;
      const b = sel?.focusNode ? topRowOf(sel.focusNode, inner) : a;
      const next = a && b && a !== b ? [a, b] : a ? [a] : [];
      const old = pins.current.selection;
      if (next.length === old.length && next.every((id, i) => id === old[i])) return false;
      pins.current.selection = next;
      return true;
    };

    let painted = false;
    // The rows ahead of a screen that its built rows already cover (a jump to
    // an end of the column) are built, and those it left let go, in idle time.
    let later: (() => void) | null = null;
    const update = (mayWait = true) => {
      frame = 0;
      if (!inner.isConnected) return;
      // A caret just placed (a paste's end, an undo's place) lets go of the rows
      // the selection left in this pass, not in the frame after its event.
      pinSelection();
      const s = screen();
      if (s.box.width !== lastWidth) {
        lastWidth = s.box.width;
        geometry.setWidth(s.box.width);
      }
      const first = scroller ? firstRowOnScreen(s) : null;
      // A scroll is held here, in its frame, not in its event.
      holdAt(first);
      const ahead = painted ? s.height * AHEAD : 0;
      // Rows just measured change the estimates of every row above them: the
      // screen follows its first row to where the estimates now put it, or the
      // same scroll would stand for other rows and those on screen (one just
      // clicked or focused) would be taken down. The plan's anchor then moves
      // the scroll by as much, so nothing on screen moves.
      const shift = shiftOfFirstRow(s, first);
      const [top, bottom] = [s.top + shift, s.bottom + shift];
      const cur = range.current;
      // Still well inside what is built: keep it.
      const inside = cur.from <= Math.max(0, top - ahead / 2) && cur.to >= bottom + ahead / 2;
      const scrolledSince = scrolled;
      scrolled = false;
      const { plan } = latest.current;
      const covered = () => !!plan && covers(geometry, listOf(latest.current.view).blocks, plan, top, bottom);
      const wait = () => {
        later ??= whenIdle(() => {
          later = null;
          update(false);
        }, 500);
      };
      if (!inside) {
        if (mayWait && painted && covered()) return wait();
        range.current = { from: Math.max(0, top - ahead), to: bottom + ahead };
      }
      const next = planFor(latest.current.view);
      if (plan && samePlan(next, plan)) return;
      // Unscrolled, a row measured anew or a pin let go (a key that split or
      // joined rows) moves the edges of what is built by a row or so: while the
      // screen stays covered, that waits for idle time rather than weighing on
      // the frame that shows the key.
      if (inside && !scrolledSince && !inRender && mayWait && painted && covered()) return wait();
      anchor.current = first;
      builtIdle.current = !mayWait;
      // In this frame, before it paints: a scroll never shows a blank gap for a frame.
      if (inRender) setTick((t) => t + 1);
      else flushSync(() => setTick((t) => t + 1));
    };
    // Called from a layout effect, React is already committing: no flushSync there.
    let inRender = false;
    // Whether the screen moved since the last pass.
    let scrolled = false;
    const schedule = (now?: boolean) => {
      if (now) {
        if (frame) cancelAnimationFrame(frame);
        inRender = true;
        try {
          update();
        } finally {
          inRender = false;
        }
      } else if (!frame) frame = requestAnimationFrame(() => update());
    };
    refresh.current = schedule;

    // The ends, grown in idle slices sized by what the last one cost: a slice
    // takes at most half the idle time left (and a few ms), so a key never
    // waits long behind one.
    let cancelIdle = () => {};
    let pxPerMs = 40;
    const growEnds = () => {
      cancelIdle();
      cancelIdle = whenIdle((left) => {
        cancelIdle = () => {};
        if (!inner.isConnected) return;
        const goal = screen().height * ENDS;
        for (let first = true; ends.current < goal; first = false) {
          const budget = Math.min(SLICE_MS, left() / 2);
          if (!first && budget < 1) break;
          const step = Math.max(MIN_STEP_PX, Math.min(goal / 4, pxPerMs * budget));
          const t0 = performance.now();
          ends.current = Math.min(goal, ends.current + step);
          if (frame) cancelAnimationFrame(frame);
          update(false);
          pxPerMs = step / Math.max(0.5, performance.now() - t0);
        }
        if (ends.current < goal) growEnds();
      });
    };

    const sizes = new (typeof ResizeObserver !== 'undefined' ? ResizeObserver : NoResizeObserver)((entries) => {
      keepHeld();
      let changed = false;
      for (const e of entries) {
        const el = e.target as HTMLElement;
        if (el === scroller || el === inner) {
          changed = true;
          continue;
        }
        const block = feed.get(el.getAttribute('data-block-id') ?? '');
        const h = e.borderBoxSize?.[0]?.blockSize ?? el.offsetHeight;
        if (block && el.isConnected && geometry.measure(block, h)) changed = true;
      }
      hold();
      if (changed) schedule();
    });
    if (scroller) sizes.observe(scroller);
    sizes.observe(inner);
    observeRows.current = (rows) => {
      for (const el of rows) sizes.observe(el);
    };
    measureRows.current = (rows) => {
      if (!painted) return false;
      let changed = false;
      for (const el of rows) {
        const block = feed.get(el.getAttribute('data-block-id') ?? '');
        if (block && geometry.measure(block, el.getBoundingClientRect().height)) changed = true;
      }
      return changed;
    };
    unobserveRow.current = (el) => sizes.unobserve(el);

    // The frame the scroll asks for holds its first row before anything can resize.
    const onScroll = () => {
      scrolled = true;
      schedule();
    };
    const target: EventTarget = scroller ?? window;
    target.addEventListener('scroll', onScroll, { passive: true });
    window.addEventListener('resize', onScroll);

    const setPin = (key: 'focused', id: string | null) => {
      if (pins.current[key] === id) return;
      pins.current[key] = id;
      schedule();
    };
    const onFocusIn = (e: FocusEvent) => setPin('focused', topRowOf(e.target as Node, inner));
    const onFocusOut = (e: FocusEvent) => {
      if (!e.relatedTarget || !inner.contains(e.relatedTarget as Node)) setPin('focused', null);
    };
    const onSelection = () => {
      if (pinSelection()) schedule();
    };
    inner.addEventListener('focusin', onFocusIn);
    inner.addEventListener('focusout', onFocusOut);
    document.addEventListener('selectionchange', onSelection);
    schedule(true);
    // Its own frame: a plan made before it must not cancel it, or nothing is
    // ever built ahead. A document opened later is built ahead the same way.
    let paintFrame = 0;
    let afterPaint: ReturnType<typeof setTimeout> | undefined;
    const buildAhead = () => {
      cancelAnimationFrame(paintFrame);
      clearTimeout(afterPaint);
      paintFrame = requestAnimationFrame(() => {
        afterPaint = setTimeout(() => {
          painted = true;
          // A screen at each end: a jump to either end right after opening finds its rows.
          ends.current = Math.max(ends.current, screen().height);
          update(false);
          growEnds();
        }, 0);
      });
    };
    endsRef.current = buildAhead;
    buildAhead();
    return () => {
      if (frame) cancelAnimationFrame(frame);
      cancelAnimationFrame(paintFrame);
      clearTimeout(afterPaint);
      later?.();
      cancelIdle();
      endsRef.current = () => {};
      sizes.disconnect();
      target.removeEventListener('scroll', onScroll);
      window.removeEventListener('resize', onScroll);
      inner.removeEventListener('focusin', onFocusIn);
      inner.removeEventListener('focusout', onFocusOut);
      document.removeEventListener('selectionchange', onSelection);
      refresh.current = () => {};
      holdRef.current = () => {};
      observeRows.current = () => {};
    };
    // One set of listeners for the editor's life.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const holdRef = useRef<() => void>(() => {});
  const builtIdle = useRef(false);
  const endsRef = useRef<() => void>(() => {});
  const observeRows = useRef<(rows: Element[]) => void>(() => {});
  // Whether rows just built changed what was estimated; false before the first paint.
  const measureRows = useRef<(rows: Element[]) => boolean>(() => false);
  // Passes left that measure their new rows at once, after a change of the list.
  const settleLeft = useRef(0);
  const unobserveRow = useRef<(el: Element) => void>(() => {});
  const observed = useRef(new Set<Element>());
  const seenIds = useRef<readonly string[] | null>(null);

  // After each new plan: measure the new rows, let go of the removed ones, and
  // keep the first row on screen where it was.
  useLayoutEffect(() => {
    const inner = innerRef.current;
    if (!inner) return;
    const fresh: Element[] = [];
    for (let el = inner.firstElementChild; el; el = el.nextElementSibling) {
      if (el.hasAttribute('data-block-id') && !observed.current.has(el)) {
        observed.current.add(el);
        fresh.push(el);
      }
    }
    for (const el of observed.current) {
      if (!el.isConnected) {
        observed.current.delete(el);
        unobserveRow.current(el);
      }
    }
    observeRows.current(fresh);
    const a = anchor.current;
    anchor.current = null;
    if (a) {
      const el = rowElement(inner, a);
      const scroller = scrollerRef.current;
      if (el && scroller) {
        const delta = el.getBoundingClientRect().top - a.top;
        if (Math.abs(delta) >= 1) scroller.scrollTop += delta;
      }
    }
    // A new list (another document, blocks added or gone) may need other rows
    // than it got: before it paints, so another document never shows blank.
    const newList = seenIds.current !== view.ids;
    seenIds.current = view.ids;
    // Rows built in idle time are measured in that time too, and the gaps
    // follow: the next frame (a key, a jump to an end) has nothing to take in.
    // So are the rows a changed list built by the screenful (a paste, an
    // undo), the page being laid out for the caret already: the plan their
    // sizes change is made before this frame paints, rather than in a later
    // pass that builds or drops a row at an edge once more. The row or two of
    // a key's split leave that to idle time, after the key has painted.
    const idle = builtIdle.current;
    builtIdle.current = false;
    const left = newList && fresh.length >= SETTLE_ROWS ? SETTLE_PASSES : settleLeft.current;
    const measured = (idle || left > 0) && measureRows.current(fresh);
    settleLeft.current = measured && left > 0 ? left - 1 : 0;
    refresh.current(newList || measured);
    holdRef.current();
    if (endsRestart.current) {
      endsRestart.current = false;
      endsRef.current();
    }
    // A new view always brings a new window_, which stands for it here.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [window_, innerRef]);

  return window_;
}
