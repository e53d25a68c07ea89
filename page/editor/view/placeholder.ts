import type { BlockType } from '../model/block';
import type { TranslationKey } from '../../i18n';

/** Translation key of a block type's placeholder, or null for types that show none. */
export function placeholderKey(type: BlockType): TranslationKey | null {
  if (type === 'divider' || type === 'table') return null;
  return `placeholder.${type}` as TranslationKey;
}
