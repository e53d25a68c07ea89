// A real client of the agent endpoint of the program under test: the lock
// file the program wrote under the isolated home, and a WebSocket session.
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { WebSocket } from 'ws';

export function lockFile(home) {
  const dir = path.join(home.root, '.claude', 'ide');
  const name = readdirSync(dir).find((f) => f.endsWith('.lock'));
  return { port: Number(name.slice(0, -5)), ...JSON.parse(readFileSync(path.join(dir, name), 'utf8')) };
}

/** Connects; `inbox` collects every message, `call` runs a tool and answers its parsed result (`callText`: its text). */
export async function connectClient(home, driver) {
  const lock = lockFile(home);
  const ws = new WebSocket(`ws://127.0.0.1:${lock.port}/`, { headers: { 'x-claude-code-ide-authorization': lock.authToken } });
  const inbox = [];
  ws.on('message', (d) => inbox.push(JSON.parse(d.toString())));
  await new Promise((resolve, reject) => {
    ws.once('open', resolve);
    ws.once('error', reject);
  });
  let next = 1000;
  const callText = async (name) => {
    const id = next++;
    ws.send(JSON.stringify({ jsonrpc: '2.0', id, method: 'tools/call', params: { name, arguments: {} } }));
    const answer = await driver.waitFor(async () => inbox.find((m) => m.id === id), `the answer to ${name}`);
    return answer.result.content[0].text;
  };
  const call = async (name) => JSON.parse(await callText(name));
  return { ws, inbox, call, callText, close: () => ws.close() };
}
