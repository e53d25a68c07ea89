// Clients that do not read what they asked for, and clients that sent one huge
// message: the endpoint's memory stays bounded and the other agents go on.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { WebSocket } from 'ws';
import { startEndpoint, RawWebSocket } from './endpoint.mjs';

let endpoint;
before(async () => {
  endpoint = await startEndpoint();
});
after(async () => endpoint.stop());

const MiB = 1 << 20;
const residentBytes = () => Number(/VmRSS:\s+(\d+) kB/.exec(readFileSync(`/proc/${endpoint.pid}/status`, 'utf8'))[1]) * 1024;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function agent() {
  const ws = new WebSocket(`ws://127.0.0.1:${endpoint.port}/`, { headers: { 'x-claude-code-ide-authorization': endpoint.token } });
  await new Promise((resolve, reject) => {
    ws.once('open', resolve);
    ws.once('error', reject);
  });
  const ask = (id, method = 'tools/list') =>
    new Promise((resolve) => {
      ws.once('message', (data) => resolve(JSON.parse(data.toString())));
      ws.send(JSON.stringify({ jsonrpc: '2.0', id, method }));
    });
  return { ws, ask };
}

// Reads every frame a paused client has coming, up to the end of its connection.
async function drain(raw) {
  const frames = [];
  for (;;) {
    const frame = await raw.frame();
    if (!frame) return frames;
    frames.push(frame);
    if (frame.opcode === 0x8) return frames;
  }
}

async function peakGrowthOver(ms) {
  const baseline = residentBytes();
  let peak = baseline;
  for (let t = 0; t < ms; t += 100) {
    peak = Math.max(peak, residentBytes());
    await sleep(100);
  }
  return peak - baseline;
}

test('requests from a client that stops reading wait; its memory stays bounded, the others are answered', async () => {
  await endpoint.update({ filePath: '/d/big.md', markdown: 'x'.repeat(MiB) });
  const other = await agent();
  const slow = await RawWebSocket.open(endpoint.port, endpoint.token);
  slow.socket.pause();
  const requests = 300; // about 300 MiB of answers
  for (let k = 0; k < requests; k++) {
    slow.send(0x1, JSON.stringify({ jsonrpc: '2.0', id: k, method: 'tools/call', params: { name: 'getCurrentDocument' } }));
  }
  const growth = await peakGrowthOver(3000);
  assert.ok(growth < 100 * MiB, `the endpoint grew by ${Math.round(growth / MiB)} MiB`);
  assert.equal((await other.ask(2)).id, 2, 'another agent is answered meanwhile');

  slow.socket.resume();
  const ids = [];
  for (let k = 0; k < requests; k++) {
    const frame = await slow.frame();
    assert.ok(frame && frame.opcode === 0x1, `answer ${k}`);
    ids.push(JSON.parse(frame.payload.toString()).id);
  }
  assert.deepEqual(ids, [...Array(requests).keys()], 'every answer, in order, once it reads again');
  slow.destroy();
  other.ws.close();
  await endpoint.update({ markdown: '' });
});

test('a client that never reads its notifications is closed with 1008 past the bound; the others get them all', async () => {
  const other = await agent();
  let otherNotes = 0;
  other.ws.on('message', () => otherNotes++);
  const slow = await RawWebSocket.open(endpoint.port, endpoint.token);
  slow.socket.pause();
  // 90 MiB of notifications: past the bound once the socket buffers are full
  // too, with time left to read the close frame before the connection is dropped.
  const updates = 90;
  const baseline = residentBytes();
  let peak = baseline;
  for (let k = 0; k < updates; k++) {
    await endpoint.update({ filePath: '/d/a.md', markdown: 'm', selectionText: (k % 2 ? 'a' : 'b').repeat(MiB) });
    peak = Math.max(peak, residentBytes());
  }
  assert.ok(peak - baseline < 128 * MiB, `the endpoint grew by ${Math.round((peak - baseline) / MiB)} MiB`);

  slow.socket.resume();
  const frames = await drain(slow);
  const last = frames.at(-1);
  assert.ok(frames.length - 1 < updates, `${frames.length - 1} notifications reached a client that did not read`);
  assert.equal(last?.opcode, 0x8);
  assert.equal(last.payload.readUInt16BE(0), 1008);
  while (otherNotes < updates) await sleep(50);
  assert.equal(otherNotes, updates);
  assert.equal((await other.ask(3)).id, 3);
  slow.destroy();
  other.ws.close();
  await endpoint.update({ markdown: '' });
});

test('a client that reads takes every answer however many it asked for', async () => {
  await endpoint.update({ filePath: '/d/big.md', markdown: 'y'.repeat(MiB) });
  const { ws } = await agent();
  const count = 150; // twice the bound's worth, asked for at once
  const received = new Promise((resolve) => {
    let n = 0;
    ws.on('message', () => ++n === count && resolve(n));
    ws.on('close', () => resolve(n));
  });
  for (let k = 0; k < count; k++) {
    ws.send(JSON.stringify({ jsonrpc: '2.0', id: k, method: 'tools/call', params: { name: 'getCurrentDocument' } }));
  }
  assert.equal(await received, count);
  ws.close();
  await endpoint.update({ markdown: '' });
});

test('after one huge message an idle session gives its read buffer back', async () => {
  const sessions = [];
  for (let k = 0; k < 6; k++) sessions.push(await RawWebSocket.open(endpoint.port, endpoint.token));
  await sleep(200);
  const baseline = residentBytes();
  const pad = 'p'.repeat(15 * MiB);
  for (const [k, raw] of sessions.entries()) {
    raw.send(0x1, JSON.stringify({ jsonrpc: '2.0', id: k, method: 'tools/list', params: { pad } }));
    const frame = await raw.frame();
    assert.equal(JSON.parse(frame.payload.toString()).id, k);
  }
  // Given back once handled; a deadline of seconds only ends a hung test.
  for (const end = Date.now() + 20000; residentBytes() - baseline >= 40 * MiB && Date.now() < end; ) await sleep(50);
  const held = residentBytes() - baseline;
  assert.ok(held < 40 * MiB, `${Math.round(held / MiB)} MiB held by six idle sessions`);
  for (const raw of sessions) raw.destroy();
});
