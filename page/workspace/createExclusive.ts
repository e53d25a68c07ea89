import { loadFs } from '../host/plugins';

/** Creates the first candidate that does not exist yet, never over one that does; null when every one does. */
export async function createExclusive(candidates: string[], create: (path: string) => Promise<void>): Promise<string | null> {
  const fs = await loadFs();
  for (const path of candidates) {
    if (await fs.exists(path)) continue;
    try {
      await create(path);
      return path;
    } catch (e) {
      // Someone made it between the test and the create: try the next name.
      if (await fs.exists(path)) continue;
      throw e;
    }
  }
  return null;
}
