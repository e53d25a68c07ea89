// The image files a paste hands to the image insertion.

/** The image files of a clipboard's items, in order. */
export function imageFilesOf(items: DataTransferItemList | null | undefined): File[] {
  const files: File[] = [];
  if (!items) return files;
  for (const item of Array.from(items)) {
    if (item.kind !== 'file' || !item.type.startsWith('image/')) continue;
    const file = item.getAsFile();
    if (file) files.push(file);
  }
  return files;
}
