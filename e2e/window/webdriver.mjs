// A small WebDriver client for WebKitWebDriver driving the real program.
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import net from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// A home of its own: HOME and every XDG folder inside one temporary folder.
export function isolatedEnv() {
  const root = mkdtempSync(path.join(tmpdir(), 'oradel-window-'));
  const env = {
    ...process.env,
    HOME: root,
    XDG_RUNTIME_DIR: path.join(root, 'run'),
    XDG_DATA_HOME: path.join(root, 'data'),
    XDG_CACHE_HOME: path.join(root, 'cache'),
    XDG_CONFIG_HOME: path.join(root, 'config'),
    LANG: 'C',
    // Under Xvfb the engine paints through Mesa's software GL, whose painting
    // threads now and then crash the web process (a segfault in swrast_dri.so,
    // seen in the kernel log during loaded runs); WebDriver then drops the
    // session. Painting on the CPU leaves that path out.
    WEBKIT_SKIA_ENABLE_CPU_RENDERING: '1',
  };
  // The web processes may still be writing their caches for a moment after the program ends.
  const cleanup = () => {
    try {
      rmSync(root, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
    } catch (e) {
      console.error(`[cleanup] ${root}: ${e.message}`);
    }
  };
  mkdirSync(env.XDG_RUNTIME_DIR, { mode: 0o700 });
  // A session bus of its own: the engine asks for one as the window opens, and
  // a bus autolaunched through the display can leave that start hanging on a
  // busy machine.
  const bus = path.join(env.XDG_RUNTIME_DIR, 'bus');
  const daemon = spawn('dbus-daemon', ['--session', '--nofork', '--nopidfile', `--address=unix:path=${bus}`], {
    env,
    stdio: 'ignore',
  });
  daemon.unref();
  const killDaemon = () => daemon.kill();
  process.once('exit', killDaemon);
  env.DBUS_SESSION_BUS_ADDRESS = `unix:path=${bus}`;
  const end = Date.now() + 20000;
  while (!existsSync(bus) && Date.now() < end) Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 20);
  const stop = () => {
    process.off('exit', killDaemon);
    daemon.kill();
    cleanup();
  };
  return { root, env, cleanup: stop };
}

async function waitFor(check, what, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

// A process's state letter from /proc ("Z" for a zombie), or "gone". The
// process may end between any two reads, so a failed read means it has ended.
export function processState(pid) {
  try {
    return readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1][0];
  } catch {
    return 'gone';
  }
}

export const hasEnded = (pid) => ['gone', 'Z'].includes(processState(pid));

// The children of a process, read from /proc.
export function childPids(pid) {
  try {
    const tasks = readFileSync(`/proc/${pid}/task/${pid}/children`, 'utf8').trim();
    return tasks ? tasks.split(/\s+/).map(Number) : [];
  } catch {
    return [];
  }
}

export class Driver {
  constructor(proc, port) {
    this.proc = proc;
    this.port = port;
    this.stderr = '';
    proc.stderr.on('data', (d) => (this.stderr += d));
    proc.stdout.on('data', (d) => (this.stderr += d));
  }

  static async start(env) {
    const port = await freePort();
    const proc = spawn('WebKitWebDriver', [`--port=${port}`], { env, stdio: ['ignore', 'pipe', 'pipe'] });
    const driver = new Driver(proc, port);
    await waitFor(async () => {
      try {
        const r = await fetch(`http://127.0.0.1:${port}/status`);
        return r.ok;
      } catch {
        return false;
      }
    }, 'WebKitWebDriver');
    return driver;
  }

  async request(method, route, body) {
    const r = await fetch(`http://127.0.0.1:${this.port}${route}`, {
      method,
      headers: { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const json = await r.json();
    if (!r.ok) throw new Error(`${method} ${route}: ${JSON.stringify(json.value)}`);
    return json.value;
  }

  async newSession(binary, args) {
    const value = await this.request('POST', '/session', {
      capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary, args } } },
    });
    this.session = value.sessionId;
    return this.session;
  }

  title() {
    return this.request('GET', `/session/${this.session}/title`);
  }

  execute(script, args = []) {
    return this.request('POST', `/session/${this.session}/execute/sync`, { script, args });
  }

  // script's last argument is the callback that ends it.
  executeAsync(script, args = []) {
    return this.request('POST', `/session/${this.session}/execute/async`, { script, args });
  }

  waitFor(check, what, timeoutMs) {
    return waitFor(check, what, timeoutMs);
  }

  // Clicks like a user (a real input event, so a user gesture).
  async click(css) {
    const element = await this.request('POST', `/session/${this.session}/element`, { using: 'css selector', value: css });
    const id = Object.values(element)[0];
    await this.request('POST', `/session/${this.session}/element/${id}/click`, {});
  }

  // The program the driver started.
  programPid() {
    return childPids(this.proc.pid)[0];
  }

  async stop() {
    if (this.session) await this.request('DELETE', `/session/${this.session}`).catch(() => {});
    this.proc.kill('SIGTERM');
    await new Promise((r) => (this.proc.exitCode !== null ? r() : this.proc.once('exit', r)));
  }
}
