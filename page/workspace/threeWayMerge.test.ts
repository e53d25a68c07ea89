import { describe, expect, it } from 'vitest';
import { mergeTexts } from './threeWayMerge';

describe('merging an outside change into the document', () => {
  it.each<[string, string, string, string, string, boolean]>([
    ['paragraphs apart', 'a\n\nb\n\nc', 'a\n\nb\n\nc typed', 'a fixed\n\nb\n\nc', 'a fixed\n\nb\n\nc typed', false],
    ['neighbouring lines', 'a\nb\nc', 'a\nb\nc typed', 'a\nb fixed\nc', 'a\nb fixed\nc typed', false],
    ['a line added outside next to the typed one', 'a\nb', 'a typed\nb', 'a\nnew\nb', 'a typed\nnew\nb', false],
    ['CR LF and no last line end kept', 'a\r\nb\r\nc', 'a\r\nb\r\nc!', 'A\r\nb\r\nc', 'A\r\nb\r\nc!', false],
    ['the same change on both sides', 'a\nb', 'a\nB', 'a\nB', 'a\nB', false],
    ['the same line changed on both sides: ours', 'a\nb\nc', 'a\nb typed\nc', 'a\nb fixed\nc', 'a\nb typed\nc', true],
    ['both insert at the same place: ours', 'a\nb', 'a\nmine\nb', 'a\ntheirs\nb', 'a\nmine\nb', true],
    ['theirs removed a line ours changed: ours', 'a\nb\nc', 'a\nb!\nc', 'a\nc', 'a\nb!\nc', true],
    ['empty base', '', 'typed', 'theirs\n', 'typed', true],
  ])('%s', (_name, base, ours, theirs, text, overlapped) => {
    expect(mergeTexts(base, ours, theirs)).toEqual({ text, overlapped });
  });
});
