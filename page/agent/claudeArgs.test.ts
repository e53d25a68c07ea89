import { afterEach, describe, expect, it, vi } from 'vitest';
import { FakeBridge } from '../host/testing/fakeBridge';
import { buildClaudeArgs } from './claudeArgs';

const ENV = { CLAUDE_CODE_SSE_PORT: '4242', ENABLE_IDE_INTEGRATION: 'true', TERMINAL_EMULATOR: 'JetBrains-JediTerm' };

function bridge(failing: string[] = []) {
  const b = new FakeBridge();
  const answers: Record<string, unknown> = {
    ide_env: ENV,
    ide_mcp_config_path: '/data/mcp-config.json',
    ide_system_prompt: 'PROMPT',
  };
  for (const [cmd, value] of Object.entries(answers)) {
    b.answer(cmd, () => {
      if (failing.includes(cmd)) throw 'boom';
      return value;
    });
  }
  return b.install();
}

describe('the agent start arguments', () => {
  afterEach(() => {
    FakeBridge.uninstall();
    vi.restoreAllMocks();
  });

  it.each([
    [
      [],
      '/docs/my notes.md',
      ENV,
      ['--ide', '--mcp-config', '/data/mcp-config.json', '--append-system-prompt', 'PROMPT', '@my notes.md'],
    ],
    [
      [],
      'C:\\docs\\notes.md',
      ENV,
      ['--ide', '--mcp-config', '/data/mcp-config.json', '--append-system-prompt', 'PROMPT', '@notes.md'],
    ],
    [['ide_mcp_config_path'], '/d/n.md', ENV, ['--ide', '--append-system-prompt', 'PROMPT', '@n.md']],
    [['ide_env'], null, null, ['--ide', '--mcp-config', '/data/mcp-config.json', '--append-system-prompt', 'PROMPT']],
    [['ide_env', 'ide_mcp_config_path', 'ide_system_prompt'], '/d/', null, ['--ide']],
  ])('with %j failing and the file %j', async (failing, path, env, args) => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    const b = bridge(failing as string[]);
    expect(await buildClaudeArgs(path as string | null)).toEqual({ env, claudeArgs: args });
    expect(b.calls.map((c) => c.cmd)).toEqual(['ide_env', 'ide_mcp_config_path', 'ide_system_prompt']);
    expect(errors.mock.calls.map((c) => c[0])).toEqual((failing as string[]).map((cmd) => `${cmd} failed:`));
  });
});
