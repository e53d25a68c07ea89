// The start arguments and environment of the agent "claude": the endpoint's
// environment, its configuration file, the system prompt and the document.
import { commands } from '../host/commands';
import { docFileName } from './prompt';

export interface ClaudeLaunch {
  env: Record<string, string> | null;
  claudeArgs: string[];
}

type LaunchCommands = Pick<typeof commands, 'ideEnv' | 'ideMcpConfigPath' | 'ideSystemPrompt'>;

export async function buildClaudeArgs(filePath: string | null, cmds: LaunchCommands = commands): Promise<ClaudeLaunch> {
  let env: Record<string, string> | null = null;
  try {
    env = await cmds.ideEnv();
  } catch (e) {
    console.error('ide_env failed:', e);
  }
  const claudeArgs = ['--ide'];
  try {
    claudeArgs.push('--mcp-config', await cmds.ideMcpConfigPath());
  } catch (e) {
    console.error('ide_mcp_config_path failed:', e);
  }
  try {
    claudeArgs.push('--append-system-prompt', await cmds.ideSystemPrompt());
  } catch (e) {
    console.error('ide_system_prompt failed:', e);
  }
  const name = docFileName(filePath);
  if (name) claudeArgs.push('@' + name);
  return { env, claudeArgs };
}
