// The Model Context Protocol's own TypeScript client against POST "/mcp".

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StreamableHTTPClientTransport } from '@modelcontextprotocol/sdk/client/streamableHttp.js';
import { startEndpoint } from './endpoint.mjs';

let endpoint;
before(async () => {
  endpoint = await startEndpoint();
});
after(async () => endpoint.stop());

function connectClient(headers) {
  const client = new Client({ name: 'e2e-agent', version: '1.0.0' });
  const transport = new StreamableHTTPClientTransport(new URL(`http://127.0.0.1:${endpoint.port}/mcp`), {
    requestInit: { headers },
  });
  return { client, connecting: client.connect(transport) };
}

test('the SDK client initializes, lists the tools and calls them with the token', async () => {
  const { client, connecting } = connectClient({ 'x-claude-code-ide-authorization': endpoint.token });
  await connecting;
  assert.deepEqual(client.getServerVersion(), { name: 'oradel-ide', version: '0.1.0' });
  assert.deepEqual(client.getServerCapabilities(), { tools: {} });

  const { tools } = await client.listTools();
  assert.deepEqual(
    tools.map((t) => t.name),
    ['getCurrentSelection', 'getOpenEditors', 'getWorkspaceFolders', 'getCurrentDocument', 'getDiagnostics',
      'openFile', 'close_tab', 'closeAllDiffTabs'],
  );

  await endpoint.update({
    filePath: '/notes/plan.md', markdown: '# Plan\n\nШесть', selectionText: 'Plan',
    selectionBlockType: 'h1', selectionStartLine: 1, selectionEndLine: 1, selectionLineCount: 1,
    workspaceFolder: '/notes',
  });
  const doc = await client.callTool({ name: 'getCurrentDocument', arguments: {} });
  assert.deepEqual(doc, { content: [{ type: 'text', text: 'File: /notes/plan.md\n\n# Plan\n\nШесть' }], isError: false });

  const selection = await client.callTool({ name: 'getCurrentSelection', arguments: {} });
  assert.deepEqual(JSON.parse(selection.content[0].text), {
    filePath: '/notes/plan.md', fileUrl: 'file:///notes/plan.md', lineCount: 1, text: 'Plan',
    // Positions count lines from 0: file line 1 is line 0.
    selection: { start: { line: 0, character: 0 }, end: { line: 0, character: 4 }, isEmpty: false },
  });
  const folders = await client.callTool({ name: 'getWorkspaceFolders', arguments: {} });
  assert.equal(folders.content[0].text, '{"folders":[{"name":"workspace","path":"/notes","uri":"file:///notes"}],"rootPath":"/notes"}');

  await assert.rejects(client.callTool({ name: 'nope', arguments: {} }), /Unknown tool: nope/);
  await client.close();
});

test('without the token the SDK client is refused', async () => {
  const { client, connecting } = connectClient({});
  await assert.rejects(connecting, /401|unauthorized/i);
  await client.close();
});
