// Opens an address outside the page: through the host when there is one, else a new browser window.
import { commands } from '../host/commands';
import { isHosted } from '../host/core';

export function openAddress(url: string): void {
  const fallback = () => void window.open(url, '_blank');
  if (!isHosted()) {
    fallback();
    return;
  }
  commands.openUrl(url).catch(fallback);
}
