// Where the web process's time goes while keys go in: perf samples of its
// threads (cpu-clock, so it works without hardware counters), grouped by what
// each thread does, and the main thread's samples by library: the JavaScript
// engine (the page's script and the garbage collector), WebCore (DOM, style,
// layout, paint) and the kernel. A second recording of the main thread alone,
// with its call stacks, says what the engine was doing inside the stalls.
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

// What the main thread was doing, from one sample's stack (leaf first). The
// engine's libraries carry few symbols, but those they export name the work.
function stallWork(frames) {
  const has = (re) => frames.some((f) => re.test(f.sym));
  if (has(/GCActivityCallback|JSC::Heap::collect/)) return 'garbage collection';
  if (has(/WTF::memoryFootprint/)) return 'the memory poll (reads /proc/self/smaps)';
  if (has(/ZeroedMalloc/)) return 'zero-filling new buffers';
  if (frames.some((f) => /^perf-\d+\.map$/.test(f.dso))) return "the page's script";
  const leaf = frames[0]?.dso ?? '';
  if (/webkit2gtk/.test(leaf)) return 'WebCore (DOM, editing, style, layout, paint)';
  if (/javascriptcore/.test(leaf)) return 'the JavaScript engine, other';
  if (/kernel/.test(leaf)) return 'the kernel, other';
  return 'other libraries';
}

// Samples of `perf script` output (tid, time, then one frame per line).
function samplesWithStacks(data) {
  const text = execFileSync('perf', ['script', '-i', data, '-F', 'tid,time,ip,sym,dso'], {
    maxBuffer: 1 << 30,
    stdio: ['ignore', 'pipe', 'ignore'],
  }).toString();
  const samples = [];
  for (const block of text.split('\n\n')) {
    const lines = block.split('\n').filter((l) => l.trim());
    const head = lines[0]?.match(/^\s*(\d+)\s+([\d.]+):/);
    if (!head) continue;
    const frames = lines.slice(1).map((l) => {
      const f = l.trim().match(/^\S+\s+(.*?)\s*\(([^)]*)\)$/);
      return f ? { sym: f[1].replace(/\+0x[0-9a-f]+$/, ''), dso: f[2].split('/').pop() } : { sym: l.trim(), dso: '' };
    });
    samples.push({ ms: Number(head[2]) * 1000, frames });
  }
  return samples;
}

// Main-thread ms inside the stalls by what it was doing, and the part of the
// stalls it was not on the processor at all (waiting on another process or thread).
function stallBreakdown(samples, stalls, timeOrigin) {
  const windows = stalls.map((s) => [timeOrigin + s.from, timeOrigin + s.from + s.ms]);
  const work = new Map();
  let sampled = 0;
  for (const s of samples) {
    if (!windows.some(([a, b]) => s.ms >= a && s.ms <= b)) continue;
    const kind = stallWork(s.frames);
    work.set(kind, (work.get(kind) ?? 0) + 1000 / HZ);
    sampled += 1000 / HZ;
  }
  const total = stalls.reduce((n, s) => n + s.ms, 0);
  if (total > sampled) work.set('not on the processor', total - sampled);
  return { count: stalls.length, total, work };
}

const record = (args, data) => {
  const perf = spawn('perf', ['record', '-q', ...args, '-o', data], { stdio: ['ignore', 'ignore', 'pipe'] });
  let err = '';
  perf.stderr.on('data', (d) => (err += d));
  const ended = new Promise((r) => perf.once('exit', r));
  return { perf, ended, error: () => err.trim().split('\n')[0] };
};

/**
 * Runs `typeKeys()` (which types and returns { frame, stalls: [{ from, ms }],
 * timeOrigin }) with perf recording the web process: processor ms per key by
 * what each thread does, the main thread's by library, and what it did inside
 * the stalls; or { error } where perf cannot record.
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
  const mainData = path.join(dir, 'main.data');
  try {
    const all = record(['-e', 'cpu-clock', '-F', String(HZ), '-p', pids.join(',')], data);
    // The main thread's id is its process's; its clock is the page's wall clock, to place the stalls.
    const main = record(['-k', 'CLOCK_REALTIME', '-e', 'cpu-clock', '-F', String(HZ), '--call-graph', 'dwarf,16384', '-t', pids.join(',')], mainData);
    await new Promise((r) => setTimeout(r, 500));
    for (const r of [all, main]) {
      if (r.perf.exitCode === null) continue;
      for (const other of [all, main]) other.perf.kill('SIGINT');
      await Promise.all([all.ended, main.ended]);
      return { error: `perf could not record (${r.error()})` };
    }
    const { frame, stalls, timeOrigin } = await typeKeys();
    for (const r of [all, main]) r.perf.kill('SIGINT');
    await Promise.all([all.ended, main.ended]);
    if (!['perf.data', 'main.data'].every((f) => readdirSync(dir).includes(f))) return { error: 'perf wrote nothing' };
    const rows = samplesByThreadAndLibrary(data);
    const perKey = (sums) => new Map([...sums].map(([k, n]) => [k, ((n / HZ) * 1000) / frame.length]));
    return {
      keys: frame.length,
      threads: perKey(sumBy(rows, (r) => role(r.comm))),
      main: perKey(sumBy(rows.filter((r) => r.comm === 'WebKitWebProces'), (r) => library(r.dso))),
      stalls: stallBreakdown(samplesWithStacks(mainData), stalls, timeOrigin),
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

/** One line: what the main thread did inside the stalls, ms in all, beside the reference's. */
export function stallLine(profile, reference, referenceName) {
  if (profile.error || reference.error) return `what fills the stalls: ${profile.error ?? reference.error}`;
  const ms = (x) => `${(x ?? 0).toFixed(0)} ms`;
  const { count, total, work } = profile.stalls;
  const ref = reference.stalls;
  const parts = [...work].sort((x, y) => y[1] - x[1]).map(([k, v]) => `${k} ${ms(v)} (${ms(ref.work.get(k))})`);
  return (
    `what the main thread did inside the stalls (perf with call stacks; in brackets ${referenceName}, ${ref.count} stalls, ${ms(ref.total)}): ` +
    `${count} stalls, ${ms(total)}: ${parts.join(', ')}`
  );
}
