// Starts the agent endpoint alone (the ide_test_server program) with a
// temporary home folder, and offers raw HTTP and WebSocket helpers.

import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import net from 'node:net';
import crypto from 'node:crypto';
import readline from 'node:readline';

export function testServerPath() {
  const build = process.env.ORADEL_BUILD ?? join(import.meta.dirname, '..', '..', 'build');
  const path = join(build, 'tests', 'ide', 'ide_test_server');
  if (!existsSync(path)) throw new Error(`ide_test_server not built at ${path}`);
  return path;
}

export async function startEndpoint() {
  const home = mkdtempSync(join(tmpdir(), 'oradel-ide-e2e-'));
  const child = spawn(testServerPath(), [], {
    env: { PATH: process.env.PATH, HOME: home, XDG_DATA_HOME: join(home, 'data'), LANG: 'C' },
    stdio: ['pipe', 'pipe', 'inherit'],
  });
  const lines = readline.createInterface({ input: child.stdout });
  const waiting = [];
  lines.on('line', (line) => waiting.shift()?.(JSON.parse(line)));
  const nextLine = () => new Promise((resolve) => waiting.push(resolve));
  const info = await nextLine();
  return {
    ...info,
    home,
    pid: child.pid,
    // The server process has ended (a crash included).
    exited: () => child.exitCode !== null || child.signalCode !== null,
    // Applies one editor-state report as the page sends it, and waits until it is applied.
    async update(state) {
      const applied = nextLine();
      child.stdin.write(JSON.stringify(state) + '\n');
      return applied;
    },
    async stop() {
      child.stdin.end();
      await new Promise((resolve) => child.once('exit', resolve));
      rmSync(home, { recursive: true, force: true });
    },
  };
}

// A whole answer is in: its head, and as much body as its Content-Length says.
function answered(text) {
  const end = text.indexOf('\r\n\r\n');
  if (end < 0) return false;
  const length = /\r\ncontent-length:\s*(\d+)/i.exec(text.slice(0, end));
  return length !== null && Buffer.byteLength(text.slice(end + 4), 'latin1') >= Number(length[1]);
}

// One HTTP/1.1 exchange over a fresh socket; answers status, headers and body.
export function rawHttp(port, request) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.1');
    const chunks = [];
    socket.on('data', (c) => {
      chunks.push(c);
      if (answered(Buffer.concat(chunks).toString('latin1'))) socket.end();
    });
    socket.on('error', reject);
    socket.on('close', () => {
      const text = Buffer.concat(chunks).toString('latin1');
      const end = text.indexOf('\r\n\r\n');
      const head = text.slice(0, end).split('\r\n');
      const status = Number(head[0].split(' ')[1]);
      const headers = {};
      for (const line of head.slice(1)) {
        const colon = line.indexOf(':');
        headers[line.slice(0, colon).toLowerCase()] = line.slice(colon + 1).trim();
      }
      resolve({ status, headers, body: Buffer.from(text.slice(end + 4), 'latin1').toString('utf8') });
    });
    socket.write(request);
    // The server keeps the connection, so an answer without a length ends after a quiet spell.
    socket.setTimeout(2000, () => socket.end());
  });
}

// The Host header an agent's client sends; the endpoint answers no other.
export function upgradeRequest(headers, port) {
  let text = `GET / HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n`;
  for (const [name, value] of headers) text += `${name}: ${value}\r\n`;
  return text + '\r\n';
}

export function validUpgradeHeaders(token) {
  return [
    ['Connection', 'Upgrade'],
    ['Upgrade', 'websocket'],
    ['Sec-WebSocket-Version', '13'],
    ['Sec-WebSocket-Key', crypto.randomBytes(16).toString('base64')],
    ...(token === undefined ? [] : [['x-claude-code-ide-authorization', token]]),
  ];
}

// A hand-driven WebSocket client for frames no well-behaved library sends.
export class RawWebSocket {
  static async open(port, token) {
    const ws = new RawWebSocket();
    ws.socket = net.connect(port, '127.0.0.1');
    ws.buffer = Buffer.alloc(0);
    ws.closed = new Promise((resolve) => ws.socket.on('close', resolve));
    ws.socket.on('error', () => {});
    ws.waiters = [];
    ws.socket.on('data', (chunk) => {
      ws.buffer = Buffer.concat([ws.buffer, chunk]);
      ws.waiters.splice(0).forEach((w) => w());
    });
    await new Promise((resolve) => ws.socket.once('connect', resolve));
    ws.socket.write(upgradeRequest(validUpgradeHeaders(token), port));
    await ws.until(() => ws.buffer.indexOf('\r\n\r\n') >= 0);
    const end = ws.buffer.indexOf('\r\n\r\n');
    ws.handshake = ws.buffer.subarray(0, end).toString();
    ws.buffer = ws.buffer.subarray(end + 4);
    return ws;
  }

  until(ready) {
    return new Promise((resolve) => {
      const check = () => (ready() ? resolve() : this.waiters.push(check));
      check();
    });
  }

  send(opcode, payload, { fin = true, mask = true, rsv = 0, length } = {}) {
    const data = Buffer.from(payload);
    const len = length ?? data.length;
    const head = [(fin ? 0x80 : 0) | (rsv << 4) | opcode];
    const maskBit = mask ? 0x80 : 0;
    if (len < 126) head.push(maskBit | len);
    else if (len < 65536) head.push(maskBit | 126, len >> 8, len & 255);
    else {
      head.push(maskBit | 127);
      const big = Buffer.alloc(8);
      big.writeBigUInt64BE(BigInt(len));
      head.push(...big);
    }
    const key = crypto.randomBytes(4);
    const body = Buffer.from(data);
    if (mask) for (let i = 0; i < body.length; i++) body[i] ^= key[i & 3];
    this.socket.write(Buffer.concat([Buffer.from(head), mask ? key : Buffer.alloc(0), body]));
  }

  // The next server frame: { opcode, payload }, or null once the connection has closed.
  async frame() {
    const parse = () => {
      if (this.buffer.length < 2) return null;
      let len = this.buffer[1] & 0x7f;
      let pos = 2;
      if (len === 126) {
        if (this.buffer.length < 4) return null;
        len = this.buffer.readUInt16BE(2);
        pos = 4;
      } else if (len === 127) {
        if (this.buffer.length < 10) return null;
        len = Number(this.buffer.readBigUInt64BE(2));
        pos = 10;
      }
      if (this.buffer.length < pos + len) return null;
      const frame = { opcode: this.buffer[0] & 0x0f, payload: this.buffer.subarray(pos, pos + len) };
      this.buffer = this.buffer.subarray(pos + len);
      return frame;
    };
    let frame = parse();
    while (!frame) {
      const more = new Promise((resolve) => this.waiters.push(resolve));
      const ended = await Promise.race([more.then(() => false), this.closed.then(() => true)]);
      frame = parse();
      if (!frame && ended) return null;
    }
    return frame;
  }

  destroy() {
    this.socket.destroy();
  }
}
