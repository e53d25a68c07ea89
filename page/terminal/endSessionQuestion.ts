// Before a prompt replaces the terminal's session: a shell idle at its prompt
// may go, but a program it runs (an editor with unsaved text, a build, a
// background job) ends only when the user says so. Cancel is the default.
import { commands } from '../host/commands';
import { isHosted } from '../host/core';
import { loadDialog } from '../host/plugins';
import type { Translator } from '../i18n';

/** true when the session may be ended to start `tool`. */
export async function mayEndSession(t: Translator, tool: string): Promise<boolean> {
  if (!isHosted()) return true;
  let programs: string[];
  try {
    programs = await commands.ptyOtherPrograms();
  } catch (e) {
    console.error('pty_other_programs failed:', e);
    return true;
  }
  if (programs.length === 0) return true;
  try {
    return await (
      await loadDialog()
    ).confirm(t('terminal.endProgramMessage', { program: programs[0], tool }), {
      title: t('terminal.endProgramTitle'),
      kind: 'warning',
      okLabel: t('terminal.endProgram', { tool }),
      cancelLabel: t('common.cancel'),
    });
  } catch (e) {
    console.error('[terminal] question failed:', e);
    return false;
  }
}
