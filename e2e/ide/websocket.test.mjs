// The WebSocket route: upgrade checks, the token, sessions, notifications and
// broken frames, with the ws package and a hand-driven client.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { WebSocket } from 'ws';
import { startEndpoint, rawHttp, upgradeRequest, validUpgradeHeaders, RawWebSocket } from './endpoint.mjs';

let endpoint;
before(async () => {
  endpoint = await startEndpoint();
});
after(async () => endpoint.stop());

// A connected ws client whose incoming texts are collected in order.
async function agent({ protocols } = {}) {
  const ws = new WebSocket(`ws://127.0.0.1:${endpoint.port}/`, protocols, {
    headers: { 'x-claude-code-ide-authorization': endpoint.token },
  });
  const inbox = [];
  const waiters = [];
  ws.on('message', (data, binary) => {
    inbox.push(binary ? data : JSON.parse(data.toString()));
    waiters.splice(0).forEach((w) => w());
  });
  await new Promise((resolve, reject) => {
    ws.once('open', resolve);
    ws.once('error', reject);
  });
  const received = async (count) => {
    while (inbox.length < count) await new Promise((resolve) => waiters.push(resolve));
    return inbox.splice(0, count);
  };
  // Nothing arrives in the time a loopback answer needs many times over.
  const quiet = async () => {
    await new Promise((resolve) => setTimeout(resolve, 150));
    return inbox.length === 0;
  };
  return { ws, received, quiet };
}

test('upgrade checks come first, in order, then the token', async () => {
  const base = validUpgradeHeaders();
  const without = (name) => base.filter(([n]) => n !== name);
  const token = ['x-claude-code-ide-authorization', endpoint.token];
  const replace = (name, value) => [...without(name), [name, value]];
  const cases = [
    ['plain GET with the token', [token], 400, "Connection header did not include 'upgrade'"],
    ['no Upgrade header', [...without('Upgrade'), token], 400, "`Upgrade` header did not include 'websocket'"],
    ['version 12 and a wrong token', [...replace('Sec-WebSocket-Version', '12'), ['x-claude-code-ide-authorization', 'x']],
      400, "`Sec-WebSocket-Version` header did not include '13'"],
    ['no key', [...without('Sec-WebSocket-Key'), token], 400, '`Sec-WebSocket-Key` header missing'],
    ['no token', base, 401, 'unauthorized'],
    ['token in upper case', [...base, ['x-claude-code-ide-authorization', endpoint.token.toUpperCase()]], 401, 'unauthorized'],
    ['right token second', [...base, ['x-claude-code-ide-authorization', 'wrong'], token], 401, 'unauthorized'],
    ['a byte above 126', [...base, ['x-claude-code-ide-authorization', endpoint.token + '\u00e9']], 401, 'unauthorized'],
    ['header name in capitals', [...base, ['X-CLAUDE-CODE-IDE-AUTHORIZATION', endpoint.token]], 101, ''],
    ['right token first', [...base, token, ['x-claude-code-ide-authorization', 'wrong']], 101, ''],
    ['connection list', [...replace('Connection', 'keep-alive, UPGRADE'), token], 101, ''],
  ];
  for (const [name, headers, status, body] of cases) {
    const r = await rawHttp(endpoint.port, Buffer.from(upgradeRequest(headers, endpoint.port), 'latin1'));
    assert.equal(r.status, status, name);
    if (status !== 101) {
      assert.equal(r.headers['content-type'], 'text/plain; charset=utf-8', name);
      assert.equal(r.body, body, name);
    } else {
      assert.equal(r.headers.upgrade, 'websocket', name);
      assert.equal(r.headers['sec-websocket-protocol'], undefined, name);
    }
  }
});

test('the subprotocol "mcp" is chosen when offered, none otherwise', async () => {
  const offered = await agent({ protocols: ['mcp'] });
  assert.equal(offered.ws.protocol, 'mcp');
  offered.ws.close();
  const plainClient = await agent();
  assert.equal(plainClient.ws.protocol, '');
  plainClient.ws.close();
});

test('requests are answered in order; notifications and unreadable messages are not', async () => {
  const { ws, received, quiet } = await agent({ protocols: ['mcp'] });
  ws.send('{');
  ws.send('{}');
  ws.send('{"jsonrpc":"2.0","method":"notifications/initialized"}');
  ws.send('{"jsonrpc":"2.0","method":"ide_connected","params":{"pid":42}}');
  ws.send('{"jsonrpc":"2.0","id":5,"method":"tools/list"}', { binary: true });
  ws.send('{"jsonrpc":"2.0","id":1,"method":"server/discover"}');
  const [discover] = await received(1);
  assert.deepEqual(discover, { error: { code: -32601, message: 'Method not found' }, id: 1, jsonrpc: '2.0' });
  assert.ok(await quiet());

  for (let id = 0; id < 100; id++) {
    const method = id % 2 ? 'tools/list' : 'initialize';
    ws.send(JSON.stringify({ jsonrpc: '2.0', id, method }));
  }
  const answers = await received(100);
  assert.deepEqual(answers.map((a) => a.id), [...Array(100).keys()]);
  assert.equal(answers[1].result.tools.length, 8);

  const pong = new Promise((resolve) => ws.once('pong', resolve));
  ws.ping('are you there');
  assert.equal((await pong).toString(), 'are you there');
  ws.send('{"id":"after-ping","method":"tools/call","params":{"name":"getDiagnostics"}}');
  assert.equal((await received(1))[0].id, 'after-ping');
  ws.close();
});

test('selection changes reach every client, ended ones are skipped', async () => {
  const first = await agent();
  const second = await agent();
  const gone = await agent();
  gone.ws.close();
  await new Promise((resolve) => gone.ws.on('close', resolve));

  await endpoint.update({ filePath: '/d/a.md', markdown: 'ab\ncd', selectionText: 'ab\ncd', selectionStartLine: 3, selectionEndLine: 5, selectionLineCount: 2 });
  const changed = {
    jsonrpc: '2.0', method: 'selection_changed',
    params: { filePath: '/d/a.md', fileUrl: 'file:///d/a.md', lineCount: 2, text: 'ab\ncd',
      selection: { start: { line: 2, character: 0 }, end: { line: 4, character: 5 }, isEmpty: false } },
  };
  assert.deepEqual(await first.received(1), [changed]);
  assert.deepEqual(await second.received(1), [changed]);

  await endpoint.update({ filePath: '/d/a.md', markdown: 'ab\ncd edited', selectionText: 'ab\ncd', selectionStartLine: 3, selectionEndLine: 5, selectionLineCount: 2 });
  assert.ok(await first.quiet(), 'an edit alone notifies nobody');

  await endpoint.update({ filePath: '/d/a.md', markdown: 'x' });
  const cleared = await first.received(2);
  assert.deepEqual(cleared[0].params, {
    filePath: '/d/a.md', fileUrl: 'file:///d/a.md', lineCount: 0, text: '',
    selection: { start: { line: 0, character: 0 }, end: { line: 0, character: 0 }, isEmpty: true },
  });
  assert.deepEqual(cleared[1], { jsonrpc: '2.0', method: 'selection_removed', params: {} });
  assert.equal((await second.received(2)).length, 2);

  first.ws.send('{"id":1,"method":"tools/call","params":{"name":"getCurrentDocument"}}');
  assert.equal((await first.received(1))[0].result.content[0].text, 'File: /d/a.md\n\nx');
  first.ws.close();
  second.ws.close();
});

test('fragments with a ping between them make one message', async () => {
  const raw = await RawWebSocket.open(endpoint.port, endpoint.token);
  assert.match(raw.handshake, /^HTTP\/1\.1 101/);
  raw.send(0x1, '{"id":1,', { fin: false });
  raw.send(0x9, 'p');
  raw.send(0x0, '"method":"tools/list"}');
  const pong = await raw.frame();
  assert.deepEqual([pong.opcode, pong.payload.toString()], [0xa, 'p']);
  const answer = await raw.frame();
  assert.equal(JSON.parse(answer.payload.toString()).id, 1);
  raw.send(0x8, Buffer.from([0x03, 0xe8]));
  const close = await raw.frame();
  assert.deepEqual([close.opcode, [...close.payload]], [0x8, [0x03, 0xe8]]);
  assert.equal(await raw.frame(), null, 'the server closes after the closing handshake');
});

test('broken frames end the session', async () => {
  const cases = [
    ['unmasked frame', (raw) => raw.send(0x1, '{"id":1,"method":"tools/list"}', { mask: false }), 1002],
    ['invalid UTF-8 text', (raw) => raw.send(0x1, Buffer.from([0x7b, 0xff, 0x7d])), 1007],
    ['reserved bits', (raw) => raw.send(0x1, '{}', { rsv: 4 }), 1002],
    ['unknown opcode', (raw) => raw.send(0x3, 'x'), 1002],
    ['continuation without a start', (raw) => raw.send(0x0, 'x'), 1002],
    ['control frame over 125 bytes', (raw) => raw.send(0x9, 'x'.repeat(126)), 1002],
    ['frame over 16 MiB', (raw) => raw.send(0x1, '', { length: 16 * 1024 * 1024 + 1 }), 1009],
  ];
  for (const [name, act, code] of cases) {
    const raw = await RawWebSocket.open(endpoint.port, endpoint.token);
    act(raw);
    const close = await raw.frame();
    assert.equal(close?.opcode, 0x8, name);
    assert.equal(close.payload.readUInt16BE(0), code, name);
    assert.equal(await raw.frame(), null, name);
  }
});

test('a message over 64 MiB ends the session; 16 MiB frames up to it are fine', async () => {
  const raw = await RawWebSocket.open(endpoint.port, endpoint.token);
  const sixteen = Buffer.alloc(16 * 1024 * 1024, 0x20);
  for (let k = 0; k < 4; k++) raw.send(k === 0 ? 0x1 : 0x0, sixteen, { fin: false });
  raw.send(0x0, ' ', { fin: true });
  const close = await raw.frame();
  assert.equal(close?.opcode, 0x8);
  assert.equal(close.payload.readUInt16BE(0), 1009);
  raw.destroy();

  // A large request that stays within both limits is answered.
  const { ws, received } = await agent();
  ws.send(JSON.stringify({ id: 'big', method: 'tools/list', params: { pad: 'x'.repeat(10 * 1024 * 1024) } }));
  assert.equal((await received(1))[0].id, 'big');
  ws.close();
});
