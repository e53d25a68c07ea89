// Rendering of block content on mount: the first blocks render at once, the
// rest in short slices between events, so opening a long document paints early
// and a keystroke never waits behind more than one slice.
import { withOneSelectionRead } from './blockWriter';

const IMMEDIATE_PER_TURN = 120;
const SLICE_MS = 4;

let immediateLeft = IMMEDIATE_PER_TURN;
let resetScheduled = false;
let queue: (() => void)[] = [];
let head = 0;
let running = false;
const channel = typeof MessageChannel !== 'undefined' ? new MessageChannel() : null;

function resetSoon(): void {
  if (resetScheduled) return;
  resetScheduled = true;
  setTimeout(() => {
    resetScheduled = false;
    immediateLeft = IMMEDIATE_PER_TURN;
  }, 0);
}

function slice(): void {
  const end = performance.now() + SLICE_MS;
  withOneSelectionRead(() => {
    while (head < queue.length && performance.now() < end) queue[head++]();
  });
  if (head < queue.length) next();
  else {
    queue = [];
    head = 0;
    running = false;
  }
}

function next(): void {
  if (channel) channel.port2.postMessage(0);
  else setTimeout(slice, 0);
}

if (channel) channel.port1.onmessage = slice;

/** True while this turn of the event loop may still render blocks at once. */
export function mayRenderNow(): boolean {
  resetSoon();
  if (immediateLeft <= 0) return false;
  immediateLeft--;
  return true;
}

/** Runs `job` in a later slice. */
export function renderLater(job: () => void): void {
  queue.push(job);
  if (running) return;
  running = true;
  // After the first paint: the document shows before the slices begin.
  requestAnimationFrame(() => setTimeout(next, 0));
}

/** Runs every queued job now (tests and benchmarks). */
export function flushRenderQueue(): void {
  withOneSelectionRead(() => {
    while (head < queue.length) queue[head++]();
  });
  queue = [];
  head = 0;
}
