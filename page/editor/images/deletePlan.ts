// What deleting an image of a document does: the question asked, the block's
// new content and the file removed, if any. A file goes only when it lies
// inside the document's folder, looks like an image and no other image of the
// document still shows it, so a received document cannot delete anything else.
import type { Block } from '../model/block';
import { getBlock } from '../model/blockTree';
import { imageSrcAt, removeImageAt } from '../inline/inlineEdits';
import { parseInline } from '../inline/parseInline';
import { IMAGE_FILE_PATTERN, insideDocumentFolder, isLocalSource, localSourcePath } from '../../shared/imagePaths';

export interface DeletePlan {
  blockId: string;
  /** Shown in the question: the source's last segment, or null for the fallback name. */
  name: string | null;
  /** The file to remove after the markup, or null (then the question is the document one). */
  file: string | null;
  content: string;
  nextContent: string;
}

function everySource(blocks: Block[], visit: (blockId: string, index: number, src: string) => void): void {
  for (const block of blocks) {
    const texts = [block.content, ...(block.rows ?? []).flat()];
    for (const text of texts)
      parseInline(text).images.forEach((img, i) => visit(block.id, text === block.content ? i : -1, img.src));
    if (block.children) everySource(block.children, visit);
  }
}

function sharedElsewhere(blocks: Block[], blockId: string, imgIdx: number, docPath: string, file: string): boolean {
  let shared = false;
  everySource(blocks, (id, index, src) => {
    if (id === blockId && index === imgIdx) return;
    if (localSourcePath(docPath, src) === file) shared = true;
  });
  return shared;
}

export function planImageDeletion(
  blocks: Block[],
  blockId: string,
  imgIdx: number,
  docPath: string | null,
  hosted: boolean,
): DeletePlan | null {
  const block = getBlock(blocks, blockId);
  if (!block) return null;
  const src = imageSrcAt(block.content, imgIdx) ?? '';
  const cut = Math.max(src.lastIndexOf('/'), src.lastIndexOf('\\'));
  const name = src === '' ? null : src.slice(cut + 1);
  let file: string | null = null;
  if (hosted && docPath && isLocalSource(src)) {
    const path = localSourcePath(docPath, src);
    if (
      path &&
      insideDocumentFolder(docPath, path) &&
      IMAGE_FILE_PATTERN.test(path) &&
      !sharedElsewhere(blocks, blockId, imgIdx, docPath, path)
    ) {
      file = path;
    }
  }
  return { blockId, name, file, content: block.content, nextContent: removeImageAt(block.content, imgIdx) };
}
