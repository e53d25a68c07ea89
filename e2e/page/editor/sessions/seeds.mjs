// The seeds `make test` runs in each engine, and the SESSION_SEEDS override
// ("1-200", "3,17,40-45") for longer runs.
export const FIXED_SEEDS = [1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 18, 20, 22, 26, 27, 36, 43, 46, 64];

export function sessionSeeds(fixed) {
  const spec = process.env.SESSION_SEEDS;
  if (!spec) return fixed;
  return spec.split(',').flatMap((part) => {
    const [a, b] = part.split('-').map(Number);
    return b === undefined ? [a] : Array.from({ length: b - a + 1 }, (_, i) => a + i);
  });
}
