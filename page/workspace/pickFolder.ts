import { isHosted } from '../host/core';
import { loadDialog } from '../host/plugins';

/** The folder the user chooses in the system's dialog; null when none is chosen or outside the host. */
export async function pickFolder(): Promise<string | null> {
  if (!isHosted()) return null;
  const chosen = await (await loadDialog()).open({ directory: true, multiple: false });
  return Array.isArray(chosen) ? (chosen[0] ?? null) : chosen;
}
