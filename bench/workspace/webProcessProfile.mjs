// Where the web process's time goes while keys go in: perf samples of its
// threads (cpu-clock, so it works without hardware counters), grouped by what
// each thread does, and the main thread's samples by library: the JavaScript
// engine (the page's script and the garbage collector), WebCore (DOM, style,
// layout, paint) and the kernel.
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { childPids } from '../../e2e/window/webdriver.mjs';

const HZ = 2000;

// Every process below pid, children first.
const descendants = (pid) => childPids(pid).flatMap((kid) => [kid, ...descendants(kid)]);

const commOf = (pid) => {
  try {
    return readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
  } catch {
    return '';
  }
};

// What a thread of the web process does, by its name.
function role(comm) {
  if (/^llvmpipe/.test(comm)) return 'software GL (Mesa llvmpipe) composing frames';
  if (comm === 'WebKitWebProces') return 'main thread';
  if (/Compositor/.test(comm)) return 'compositor thread';
  if (/^Skia/.test(comm)) return 'painting workers';
  if (/JIT|Heap/.test(comm)) return 'script compilers and collector helpers';
  return 'other threads';
}

function library(dso) {
  if (/javascriptcore|^\[JIT\]|^jitted/.test(dso)) return 'the JavaScript engine';
  if (/webkit2gtk/.test(dso)) return 'WebCore';
  if (/kernel/.test(dso)) return 'the kernel';
  return 'other libraries';
}

// Samples per [thread name, library], from perf's report of one recording.
function samplesByThreadAndLibrary(data) {
  const text = execFileSync('perf', ['report', '-i', data, '--stdio', '-n', '--sort', 'comm,dso'], {
    maxBuffer: 1 << 28,
    stdio: ['ignore', 'pipe', 'ignore'],
  }).toString();
  const rows = [];
  for (const line of text.split('\n')) {
    const m = line.match(/^\s*[\d.]+%\s+(\d+)\s+(\S+)\s+(.+?)\s*$/);
    if (m) rows.push({ samples: Number(m[1]), comm: m[2], dso: m[3] });
  }
  return rows;
}

const sumBy = (rows, key) => {
  const sums = new Map();
  for (const r of rows) sums.set(key(r), (sums.get(key(r)) ?? 0) + r.samples);
  return sums;
};

/**
 * Runs `typeKeys()` (which types and returns { frame: [...] }) with perf
 * recording the web process: processor ms per key by what each thread does,
 * and the main thread's by library; or { error } where perf cannot record.
 */
export async function profileWebProcess(driver, typeKeys) {
  const pids = descendants(driver.proc.pid).filter((p) => commOf(p) === 'WebKitWebProces');
  if (!pids.length) return { error: 'no web process found' };
  try {
    execFileSync('perf', ['--version'], { stdio: 'ignore' });
  } catch {
    return { error: 'perf is not installed (Debian package linux-perf)' };
  }
  const dir = mkdtempSync(path.join(tmpdir(), 'oradel-perf-'));
  const data = path.join(dir, 'perf.data');
  try {
    const perf = spawn('perf', ['record', '-q', '-e', 'cpu-clock', '-F', String(HZ), '-p', pids.join(','), '-o', data], {
      stdio: ['ignore', 'ignore', 'pipe'],
    });
    let err = '';
    perf.stderr.on('data', (d) => (err += d));
    const ended = new Promise((r) => perf.once('exit', r));
    await new Promise((r) => setTimeout(r, 500));
    if (perf.exitCode !== null) return { error: `perf could not record (${err.trim().split('\n')[0]})` };
    const { frame } = await typeKeys();
    perf.kill('SIGINT');
    await ended;
    if (!readdirSync(dir).length) return { error: 'perf wrote nothing' };
    const rows = samplesByThreadAndLibrary(data);
    const perKey = (sums) => new Map([...sums].map(([k, n]) => [k, ((n / HZ) * 1000) / frame.length]));
    return {
      keys: frame.length,
      threads: perKey(sumBy(rows, (r) => role(r.comm))),
      main: perKey(sumBy(rows.filter((r) => r.comm === 'WebKitWebProces'), (r) => library(r.dso))),
    };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

/** One line: each group's ms per key, beside the reference's. */
export function profileLine(profile, reference, referenceName) {
  if (profile.error || reference.error) return `where the web process's time goes: ${profile.error ?? reference.error}`;
  const ms = (x) => `${(x ?? 0).toFixed(1)} ms`;
  const part = (a, b) => [...a].sort((x, y) => y[1] - x[1]).map(([k, v]) => `${k} ${ms(v)} (${ms(b.get(k))})`).join(', ');
  return (
    `where the web process's processor time goes per key (perf, ${profile.keys} keys; in brackets ${referenceName}): ` +
    `${part(profile.threads, reference.threads)}; of the main thread: ${part(profile.main, reference.main)}`
  );
}
