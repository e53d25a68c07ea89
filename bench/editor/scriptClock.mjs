// Counts the time the page's own script runs: every timer, frame, observer,
// message-port and event-listener callback, outermost calls only. Installed
// before the page's code starts, so that its callbacks all pass through it;
// what a keystroke costs beyond this count is the engine's own work (its edit,
// style, layout, paint, garbage collection). Callbacks of a millisecond or
// more are kept as [start, ms] spans (the newest few thousand), so a long
// stall can be split into the page's part and the engine's. Promise
// continuations run after the callback that started them and are not
// counted. Sent to the page as source text.
export function installScriptClock() {
  if (window.scriptClock) return;
  const clock = (window.scriptClock = { ms: 0, depth: 0, spans: [] });
  const KEPT_SPANS = 4000;
  const timed = (fn) =>
    typeof fn !== 'function'
      ? fn
      : function (...args) {
          if (clock.depth++ > 0) {
            try {
              return fn.apply(this, args);
            } finally {
              clock.depth--;
            }
          }
          const t = performance.now();
          try {
            return fn.apply(this, args);
          } finally {
            clock.depth--;
            const ms = performance.now() - t;
            clock.ms += ms;
            if (ms >= 1) {
              clock.spans.push([t, ms]);
              if (clock.spans.length > KEPT_SPANS) clock.spans.splice(0, KEPT_SPANS / 2);
            }
          }
        };
  const raf = window.requestAnimationFrame;
  window.requestAnimationFrame = (cb) => raf.call(window, timed(cb));
  const later = window.setTimeout;
  window.setTimeout = (cb, ...rest) => later.call(window, timed(cb), ...rest);
  const every = window.setInterval;
  window.setInterval = (cb, ...rest) => every.call(window, timed(cb), ...rest);
  const micro = window.queueMicrotask;
  window.queueMicrotask = (cb) => micro.call(window, timed(cb));
  for (const name of ['ResizeObserver', 'MutationObserver', 'IntersectionObserver']) {
    const Base = window[name];
    if (Base) window[name] = class extends Base { constructor(cb, ...rest) { super(timed(cb), ...rest); } };
  }
  const onmessage = Object.getOwnPropertyDescriptor(MessagePort.prototype, 'onmessage');
  Object.defineProperty(MessagePort.prototype, 'onmessage', {
    configurable: true,
    get() { return onmessage.get.call(this); },
    set(fn) { onmessage.set.call(this, timed(fn)); },
  });
  const wrapped = new WeakMap();
  const add = EventTarget.prototype.addEventListener;
  const remove = EventTarget.prototype.removeEventListener;
  EventTarget.prototype.addEventListener = function (type, fn, options) {
    if (typeof fn !== 'function') return add.call(this, type, fn, options);
    if (!wrapped.has(fn)) wrapped.set(fn, timed(fn));
    return add.call(this, type, wrapped.get(fn), options);
  };
  EventTarget.prototype.removeEventListener = function (type, fn, options) {
    return remove.call(this, type, (typeof fn === 'function' && wrapped.get(fn)) || fn, options);
  };
}

/**
 * The page's script, in ms, inside the span [from, from + ms] of the page's
 * clock; spans that overlap (a key's whole handling and a callback inside it)
 * count once.
 */
export function scriptWithin(spans, from, ms) {
  const inside = spans
    .map(([t, d]) => [Math.max(t, from), Math.min(t + d, from + ms)])
    .filter(([a, b]) => b > a)
    .sort((x, y) => x[0] - y[0]);
  let sum = 0;
  let reached = from;
  for (const [a, b] of inside) {
    if (b > reached) sum += b - Math.max(a, reached);
    reached = Math.max(reached, b);
  }
  return sum;
}

/** A script that installs the clock in the page. */
export const scriptClockSource = `(${installScriptClock})();`;
