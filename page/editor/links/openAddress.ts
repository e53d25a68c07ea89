// Opens an address outside the page: through the host when there is one, else
// a new browser window. What may open at all is decided by openRules.
import { commands } from '../../host/commands';
import { isHosted } from '../../host/core';
import type { OpenTarget } from './openRules';
import type { EditorRuntime } from '../model/runtime';

export function openTarget(rt: Pick<EditorRuntime, 'showToast' | 't'>, target: OpenTarget | null): void {
  const refuse = () => rt.showToast(rt.t('editor.openRefused'), 2500);
  if (!target) {
    refuse();
    return;
  }
  const inBrowser = () => void window.open(target.url, '_blank');
  if (!isHosted()) {
    inBrowser();
    return;
  }
  // Only a web address has somewhere else to go when the host refuses it.
  commands.openUrl(target.url).catch(target.web ? inBrowser : refuse);
}
