// The page's side of the window shell: the host check, command calls, events
// and asset addresses. Everything goes through the bridge object that the
// window shell injects into the application's page.

export interface HostEvent<T> {
  event: string;
  id: number;
  payload: T;
}

export type EventHandler<T> = (event: HostEvent<T>) => void;
export type UnlistenFn = () => void;

interface Bridge {
  invoke(cmd: string, args?: unknown, bytes?: ArrayBuffer | ArrayBufferView): Promise<unknown>;
  addListener(event: string, handler: (event: HostEvent<unknown>) => void): number;
  removeListener(event: string, id: number): void;
}

declare global {
  interface Window {
    __ORADEL__?: Bridge;
  }
}

export const NOT_HOSTED = 'not running inside the application window';

function bridge(): Bridge | undefined {
  return typeof window === 'undefined' ? undefined : window.__ORADEL__;
}

// True inside the application window (the bridge object is present).
export function isHosted(): boolean {
  return bridge() !== undefined;
}

// Calls a native command; resolves with its JSON result, rejects with its error text.
export function invoke<T = unknown>(
  cmd: string,
  args: Record<string, unknown> = {},
  bytes?: ArrayBuffer | ArrayBufferView,
): Promise<T> {
  const b = bridge();
  if (!b) return Promise.reject(NOT_HOSTED);
  return b.invoke(cmd, args, bytes) as Promise<T>;
}

// Subscribes to a native event; resolves with the function that ends the subscription.
export async function listen<T = unknown>(event: string, handler: EventHandler<T>): Promise<UnlistenFn> {
  const b = bridge();
  if (!b) throw NOT_HOSTED;
  const id = b.addListener(event, handler as EventHandler<unknown>);
  try {
    await b.invoke('plugin:event|listen', { event, target: { kind: 'Any' }, handler: id });
  } catch (e) {
    b.removeListener(event, id);
    throw e;
  }
  let done = false;
  return () => {
    if (done) return;
    done = true;
    unlisten(event, id).catch((e) => console.error('[unlisten] failed:', e));
  };
}

export async function unlisten(event: string, eventId: number): Promise<void> {
  const b = bridge();
  if (!b) throw NOT_HOSTED;
  b.removeListener(event, eventId);
  await b.invoke('plugin:event|unlisten', { event, eventId });
}

// The address under which the window shell serves a local file to the page.
export function assetUrl(path: string): string {
  return 'asset://localhost/' + encodeURIComponent(path);
}
