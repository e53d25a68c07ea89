// Work that may wait for the page to be idle: building rows no screen shows yet.
// Engines without idle callbacks (WebKitGTK) get a turn of their own a frame
// later, put off again while keys or the pointer have just been busy.

export type IdleJob = (left: () => number) => void;

// A turn of its own, in ms, and how long after an input it stays put off.
const TURN_MS = 8;
const QUIET_MS = 150;

let lastInput = -Infinity;
let listening = false;
function followInput(): void {
  if (listening || typeof window === 'undefined') return;
  listening = true;
  const note = () => (lastInput = performance.now());
  for (const type of ['keydown', 'pointerdown', 'wheel', 'input', 'scroll'])
    window.addEventListener(type, note, { capture: true, passive: true });
}

/** Runs `job` when the page is idle (or after `timeoutMs` at the latest); `left` says how much of that time remains. */
export function whenIdle(job: IdleJob, timeoutMs = 1000): () => void {
  if (typeof requestIdleCallback === 'function') {
    const handle = requestIdleCallback(
      (d) => {
        // Run at the timeout: a turn of its own, as without idle callbacks.
        const end = performance.now() + TURN_MS;
        job(d.didTimeout ? () => end - performance.now() : () => d.timeRemaining());
      },
      { timeout: timeoutMs },
    );
    return () => cancelIdleCallback(handle);
  }
  followInput();
  const since = performance.now();
  let timer: ReturnType<typeof setTimeout>;
  const turn = () => {
    const now = performance.now();
    if (now - since < timeoutMs && now - lastInput < QUIET_MS) {
      timer = setTimeout(turn, QUIET_MS);
      return;
    }
    const end = now + TURN_MS;
    job(() => end - performance.now());
  };
  timer = setTimeout(turn, 16);
  return () => clearTimeout(timer);
}
