// Another address on the loopback for policy tests: it answers images and
// notes every other request and socket; and, run inside a page, every way a
// script may try to send something there.
import { createServer } from 'node:http';
import { WebSocketServer } from 'ws';

// A 3 x 2 PNG.
export const PNG_BASE64 =
  'iVBORw0KGgoAAAANSUhEUgAAAAMAAAACCAIAAAASFvFNAAAAF0lEQVR4nGP4z8DAAMFcInIaRjZuAVEAM1kEwOQkmMsAAAAASUVORK5CYII=';
const PNG = Buffer.from(PNG_BASE64, 'base64');

export async function elsewhere() {
  const heard = [];
  const server = createServer((req, res) => {
    if (req.url.startsWith('/pic.png')) {
      res.writeHead(200, { 'content-type': 'image/png', 'access-control-allow-origin': '*' });
      res.end(PNG);
      return;
    }
    heard.push(`${req.method} ${req.url}`);
    res.writeHead(200, { 'access-control-allow-origin': '*' });
    res.end('ok');
  });
  new WebSocketServer({ server }).on('connection', (_s, req) => heard.push(`socket ${req.url}`));
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { origin: `http://127.0.0.1:${server.address().port}`, heard, close: () => server.close() };
}

/**
 * Runs in the page: fetch, request, socket and event source answer "sent" or
 * "refused"; a beacon, a frame and a form are only tried (a beacon is queued
 * whatever the policy says), and the other address tells whether they came.
 */
export async function tryToSendOut(to) {
  const settled = (p) => p.then(() => 'sent', () => 'refused');
  const xhr = () =>
    new Promise((done) => {
      const r = new XMLHttpRequest();
      r.onload = () => done('sent');
      r.onerror = () => done('refused');
      try {
        r.open('POST', `${to}/xhr`);
        r.send('secret');
      } catch {
        done('refused');
      }
    });
  const socket = () =>
    new Promise((done) => {
      try {
        const ws = new WebSocket(to.replace('http', 'ws') + '/socket');
        ws.onopen = () => done('sent');
        ws.onerror = () => done('refused');
      } catch {
        done('refused');
      }
    });
  const events = () =>
    new Promise((done) => {
      try {
        const es = new EventSource(`${to}/events`);
        es.onopen = () => done('sent');
        es.onerror = () => done('refused');
      } catch {
        done('refused');
      }
    });
  try {
    navigator.sendBeacon(`${to}/beacon`, 'secret');
  } catch {
    // refused outright
  }
  const frame = document.createElement('iframe');
  frame.src = `${to}/frame`;
  document.body.appendChild(frame);
  const sink = document.createElement('iframe');
  sink.name = 'oradel-form-sink';
  document.body.appendChild(sink);
  const form = document.createElement('form');
  form.method = 'POST';
  form.action = `${to}/form`;
  form.target = sink.name;
  document.body.appendChild(form);
  try {
    form.submit();
  } catch {
    // refused outright
  }
  const answers = {
    fetch: await settled(fetch(`${to}/fetch?secret`, { mode: 'no-cors', method: 'POST', body: 'secret' })),
    xhr: await xhr(),
    socket: await socket(),
    events: await events(),
  };
  await new Promise((r) => setTimeout(r, 1000));
  frame.remove();
  sink.remove();
  form.remove();
  return answers;
}
