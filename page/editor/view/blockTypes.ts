// The block types the menus offer, in menu order.
import {
  ChevronRight,
  Code,
  Heading1,
  Heading2,
  Heading3,
  Heading4,
  Heading5,
  Heading6,
  Lightbulb,
  List,
  ListChecks,
  ListOrdered,
  Minus,
  Quote,
  Type,
  type LucideIcon,
} from 'lucide-react';
import type { BlockType } from '../model/block';
import type { TranslationKey } from '../../i18n';

export interface BlockTypeEntry {
  type: BlockType;
  hint: string;
  icon: LucideIcon;
}

export const BLOCK_TYPES: readonly BlockTypeEntry[] = [
  { type: 'p', hint: '', icon: Type },
  { type: 'h1', hint: '#', icon: Heading1 },
  { type: 'h2', hint: '##', icon: Heading2 },
  { type: 'h3', hint: '###', icon: Heading3 },
  { type: 'h4', hint: '####', icon: Heading4 },
  { type: 'h5', hint: '#####', icon: Heading5 },
  { type: 'h6', hint: '######', icon: Heading6 },
  { type: 'ul', hint: '-', icon: List },
  { type: 'ol', hint: '1.', icon: ListOrdered },
  { type: 'todo', hint: '[ ]', icon: ListChecks },
  { type: 'toggle', hint: '>', icon: ChevronRight },
  { type: 'quote', hint: '"', icon: Quote },
  { type: 'callout', hint: '', icon: Lightbulb },
  { type: 'code', hint: '```', icon: Code },
  { type: 'divider', hint: '---', icon: Minus },
];

export function blockLabelKey(type: BlockType): TranslationKey {
  return `block.${type}` as TranslationKey;
}
