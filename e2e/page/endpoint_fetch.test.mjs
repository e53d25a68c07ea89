// A web page can send the agent endpoint requests it never meant to serve: a
// no-cors fetch from another loopback origin with a URL past the header limit
// must get its refusal without ending the program.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, it } from 'node:test';
import { launchChromium } from './chromium.mjs';
import { startEndpoint, rawHttp } from '../ide/endpoint.mjs';

let endpoint, server, browser, dir;

before(async () => {
  endpoint = await startEndpoint();
  dir = mkdtempSync(join(tmpdir(), 'oradel-fetch-'));
  server = createServer((req, res) => {
    res.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
    res.end('<!doctype html><title>elsewhere</title>');
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const home = join(dir, 'home');
  browser = await launchChromium(home);
});

after(async () => {
  await browser?.close();
  server?.close();
  await endpoint?.stop();
  rmSync(dir, { recursive: true, force: true });
});

const health = () =>
  rawHttp(endpoint.port, `GET /health HTTP/1.1\r\nHost: 127.0.0.1:${endpoint.port}\r\nConnection: close\r\n\r\n`);

it('a long-URL no-cors fetch from a page leaves the endpoint running', async () => {
  const page = await browser.newPage();
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  const outcomes = await page.evaluate(async (port) => {
    const tries = [
      `http://127.0.0.1:${port}/${'a'.repeat(70_000)}`,
      `http://127.0.0.1:${port}/health?${'q'.repeat(70_000)}`,
      `http://127.0.0.1:${port}/health`,
    ];
    const out = [];
    for (const url of tries) {
      try {
        const r = await fetch(url, { mode: 'no-cors', cache: 'no-store' });
        out.push(r.type);
      } catch (e) {
        out.push(`failed: ${e.name}`);
      }
    }
    return out;
  }, endpoint.port);
  assert.equal(outcomes.length, 3);
  await new Promise((resolve) => setTimeout(resolve, 300));
  assert.equal(endpoint.exited(), false, `the endpoint ended after ${JSON.stringify(outcomes)}`);
  const r = await health();
  assert.equal(r.status, 200);
  assert.match(r.body, /"ok":true/);
  await page.close();
});
