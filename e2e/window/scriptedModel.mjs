// A scripted stand-in for the model's messages API on 127.0.0.1, for the real
// agent CLI: every request is kept as it came, and each one is answered with
// one short text, streamed when asked, so the CLI goes back to its prompt.
import { createServer } from 'node:http';

function events(text) {
  const message = { id: 'msg_scripted', type: 'message', role: 'assistant', model: 'scripted', content: [], stop_reason: null, stop_sequence: null, usage: { input_tokens: 1, output_tokens: 1 } };
  return [
    ['message_start', { type: 'message_start', message }],
    ['content_block_start', { type: 'content_block_start', index: 0, content_block: { type: 'text', text: '' } }],
    ['content_block_delta', { type: 'content_block_delta', index: 0, delta: { type: 'text_delta', text } }],
    ['content_block_stop', { type: 'content_block_stop', index: 0 }],
    ['message_delta', { type: 'message_delta', delta: { stop_reason: 'end_turn', stop_sequence: null }, usage: { output_tokens: 1 } }],
    ['message_stop', { type: 'message_stop' }],
  ];
}

/** Listens on a free loopback port; `requests` holds each parsed body with its path. */
export async function startScriptedModel(reply = 'Noted.') {
  const requests = [];
  const server = createServer((req, res) => {
    let body = '';
    req.on('data', (chunk) => (body += chunk));
    req.on('end', () => {
      let parsed = null;
      try {
        parsed = body ? JSON.parse(body) : null;
      } catch {
        // kept as text below
      }
      requests.push({ method: req.method, path: req.url, body: parsed ?? body });
      if (req.method !== 'POST' || !req.url.startsWith('/v1/messages')) {
        res.writeHead(404, { 'content-type': 'application/json' });
        return res.end('{"type":"error","error":{"type":"not_found_error","message":"not here"}}');
      }
      if (req.url.startsWith('/v1/messages/count_tokens')) {
        res.writeHead(200, { 'content-type': 'application/json' });
        return res.end('{"input_tokens":1}');
      }
      if (parsed?.stream) {
        res.writeHead(200, { 'content-type': 'text/event-stream', 'cache-control': 'no-cache' });
        for (const [name, data] of events(reply)) res.write(`event: ${name}\ndata: ${JSON.stringify(data)}\n\n`);
        return res.end();
      }
      res.writeHead(200, { 'content-type': 'application/json' });
      res.end(JSON.stringify({ id: 'msg_scripted', type: 'message', role: 'assistant', model: 'scripted', content: [{ type: 'text', text: reply }], stop_reason: 'end_turn', stop_sequence: null, usage: { input_tokens: 1, output_tokens: 1 } }));
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}`, requests, close: () => server.close() };
}

/** Every text the CLI put in the messages of its requests but the model's own (its notes come as system messages), in order. */
export function promptTexts(requests) {
  const out = [];
  for (const { body } of requests) {
    for (const message of body?.messages ?? []) {
      if (message.role === 'assistant') continue;
      const parts = typeof message.content === 'string' ? [{ type: 'text', text: message.content }] : message.content;
      for (const part of parts) if (part.type === 'text') out.push(part.text);
    }
  }
  return out;
}
