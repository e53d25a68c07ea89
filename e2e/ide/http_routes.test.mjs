// POST "/mcp", GET "/health" and the refusals, over plain HTTP on loopback.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { WebSocket } from 'ws';
import { startEndpoint, rawHttp } from './endpoint.mjs';

let endpoint;
before(async () => {
  endpoint = await startEndpoint();
});
after(async () => endpoint.stop());

function post(path, { contentType = 'application/json', token = endpoint.token, body = '', extra = '' } = {}) {
  const bytes = Buffer.from(body);
  let head = `POST ${path} HTTP/1.1\r\nHost: 127.0.0.1:${endpoint.port}\r\nConnection: close\r\nContent-Length: ${bytes.length}\r\n`;
  if (contentType !== null) head += `Content-Type: ${contentType}\r\n`;
  if (token !== null) head += `x-claude-code-ide-authorization: ${token}\r\n`;
  return rawHttp(endpoint.port, Buffer.concat([Buffer.from(head + extra + '\r\n'), bytes]));
}

const get = (path, extra = '') =>
  rawHttp(endpoint.port, `GET ${path} HTTP/1.1\r\nHost: 127.0.0.1:${endpoint.port}\r\nConnection: close\r\n${extra}\r\n`);

const plain = 'text/plain; charset=utf-8';
const json = 'application/json';

test('health right after start-up, then after a report and a client', async () => {
  let r = await get('/health');
  assert.equal(r.status, 200);
  assert.equal(r.headers['content-type'], json);
  assert.equal(r.body, '{"clients":0,"has_file":false,"has_selection":false,"markdown_length":0,"ok":true}');

  await endpoint.update({ filePath: '', markdown: 'Привет', selectionText: '' });
  const ws = new WebSocket(`ws://127.0.0.1:${endpoint.port}/`, { headers: { 'x-claude-code-ide-authorization': endpoint.token } });
  await new Promise((resolve) => ws.on('open', resolve));
  ws.close();
  await new Promise((resolve) => ws.on('close', resolve));
  r = await get('/health');
  assert.equal(r.body, '{"clients":1,"has_file":true,"has_selection":true,"markdown_length":12,"ok":true}');
  await endpoint.update({ markdown: '' });
});

test('POST /mcp statuses, content types and bodies', async () => {
  const notInitialized = '{"jsonrpc":"2.0","method":"notifications/initialized"}';
  const list = '{"jsonrpc":"2.0","id":3,"method":"tools/list"}';
  const cases = [
    [{ token: null, contentType: 'text/plain', body: list }, 401, plain, 'unauthorized'],
    [{ token: endpoint.token.toUpperCase(), body: list }, 401, plain, 'unauthorized'],
    [{ contentType: 'text/plain', body: list }, 415, plain, 'Expected request with `Content-Type: application/json`'],
    [{ contentType: null, body: list }, 415, plain, 'Expected request with `Content-Type: application/json`'],
    [{ contentType: 'application/jsonp', body: list }, 415, plain, 'Expected request with `Content-Type: application/json`'],
    [{ body: '{"jsonrpc":"2.0","id":1}' }, 422, plain,
      'Failed to deserialize the JSON body into the target type: missing field `method` at line 1 column 24'],
    [{ body: '' }, 400, plain, 'Failed to parse the request body as JSON: EOF while parsing a value at line 1 column 0'],
    [{ body: '{"method":5}' }, 422, plain,
      'Failed to deserialize the JSON body into the target type: method: invalid type: integer `5`, expected a string at line 1 column 11'],
    [{ body: notInitialized }, 200, json, 'null'],
    [{ body: '{"method":"ide_connected","params":{"pid":1}}' }, 200, json, 'null'],
    [{ body: '{"id":9,"method":"server/discover"}' }, 200, json,
      '{"error":{"code":-32601,"message":"Method not found"},"id":9,"jsonrpc":"2.0"}'],
    [{ body: '{"id":1,"method":"tools/call","params":{"name":"getDiagnostics"}}', contentType: 'application/json; charset=utf-8' },
      200, json, '{"id":1,"jsonrpc":"2.0","result":{"content":[{"text":"[]","type":"text"}],"isError":false}}'],
    [{ body: '{"id":"x","method":"tools/call","params":{"name":"close_tab"}}', contentType: 'Application/JSON' },
      200, json, '{"id":"x","jsonrpc":"2.0","result":{"content":[{"text":"ok","type":"text"}],"isError":false}}'],
    [{ body: '{"id":[1],"method":"initialize"}', contentType: 'application/vnd.example+json' }, 200, json,
      '{"id":[1],"jsonrpc":"2.0","result":{"capabilities":{"tools":{}},"protocolVersion":"2024-11-05","serverInfo":{"name":"oradel-ide","version":"0.1.0"}}}'],
  ];
  for (const [options, status, type, body] of cases) {
    const r = await post('/mcp', options);
    assert.equal(r.status, status, JSON.stringify(options));
    assert.equal(r.headers['content-type'], type, JSON.stringify(options));
    assert.equal(r.body, body, JSON.stringify(options));
  }
  const trailing = await post('/mcp', { body: list + ' unrelated bytes' });
  assert.equal(trailing.status, 200);
  assert.equal(JSON.parse(trailing.body).result.tools.length, 8);
});

test('the body limit is 2,097,152 bytes, for fixed and chunked bodies', async () => {
  const request = '{"id":1,"method":"tools/call","params":{"name":"close_tab"}}';
  const exact = request + ' '.repeat(2_097_152 - request.length);
  assert.equal((await post('/mcp', { body: exact })).status, 200);
  const over = await post('/mcp', { body: exact + ' ' });
  assert.equal(over.status, 413);
  assert.equal(over.body, 'Failed to buffer the request body: length limit exceeded');

  const chunk = ' '.repeat(1_048_576);
  const chunked =
    `POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:${endpoint.port}\r\nConnection: close\r\nTransfer-Encoding: chunked\r\n` +
    `Content-Type: application/json\r\nx-claude-code-ide-authorization: ${endpoint.token}\r\n\r\n` +
    `${request.length.toString(16)}\r\n${request}\r\n` +
    [1, 2, 3].map(() => `${chunk.length.toString(16)}\r\n${chunk}\r\n`).join('') + '0\r\n\r\n';
  const r = await rawHttp(endpoint.port, chunked);
  assert.equal(r.status, 413);
  assert.equal(r.body, 'Failed to buffer the request body: length limit exceeded');
});

test('a client that waits for 100 Continue gets it before the answer', async () => {
  const r = await post('/mcp', { body: '{"id":1,"method":"tools/list"}', extra: 'Expect: 100-continue\r\n' });
  assert.equal(r.status, 100);
  assert.match(r.body, /^HTTP\/1\.1 200 OK/);
});

test('other paths and methods never reach a handler', async () => {
  assert.equal((await get('/mcp')).status, 405);
  assert.equal((await get('/nowhere')).status, 404);
  assert.equal((await post('/health', { body: '{}' })).status, 405);
  assert.equal((await post('/', { body: '{}' })).status, 405);
  assert.equal((await get('/health?x=1')).status, 200);
});

test('a request from a page that is not on this machine is refused', async () => {
  for (const path of ['/health', '/mcp', '/']) {
    const r = await get(path, 'Origin: http://evil.example\r\n');
    assert.equal(r.status, 403, path);
  }
  const r = await post('/mcp', { body: '{"id":1,"method":"tools/list"}', extra: 'Origin: http://127.0.0.1:5173\r\n' });
  assert.equal(r.status, 200);
  assert.equal((await get('/health', 'Origin: http://localhost\r\n')).status, 200);
});

test('keep-alive connections answer requests in turn', async () => {
  const one = `POST /mcp HTTP/1.1\r\nHost: localhost:${endpoint.port}\r\nContent-Type: application/json\r\nx-claude-code-ide-authorization: ${endpoint.token}\r\n`;
  const body = (id) => `{"id":${id},"method":"tools/list"}`;
  const request = [1, 2, 3].map((id) => `${one}Content-Length: ${body(id).length}\r\n\r\n${body(id)}`).join('');
  const r = await rawHttp(endpoint.port, request);
  assert.equal(r.status, 200);
  assert.equal((r.body.match(/HTTP\/1\.1 200/g) ?? []).length, 2, 'two more answers follow the first');
});
