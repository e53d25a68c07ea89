/** The Russian word for "block" after a count n. */
export function ruBlocksWord(n: number): string {
  const d = n % 10;
  const h = n % 100;
  if (d === 1 && h !== 11) return 'блок';
  if (d >= 2 && d <= 4 && !(h >= 12 && h <= 14)) return 'блока';
  return 'блоков';
}
