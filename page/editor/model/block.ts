// The page's record of one block and the factory that makes every block.

export type BlockType =
  | 'p'
  | 'h1'
  | 'h2'
  | 'h3'
  | 'h4'
  | 'h5'
  | 'h6'
  | 'ul'
  | 'ol'
  | 'todo'
  | 'toggle'
  | 'quote'
  | 'callout'
  | 'code'
  | 'divider'
  | 'table';

/** List items: Enter goes on with one of the same type, Tab indents them. */
export const LIST_TYPES: ReadonlySet<BlockType> = new Set(['ul', 'ol', 'todo']);

/** Blocks of one line of inline text under an optional marker: text cut from one can join another. */
export const INLINE_LINE_TYPES: ReadonlySet<BlockType> = new Set([
  'p',
  'h1',
  'h2',
  'h3',
  'h4',
  'h5',
  'h6',
  'ul',
  'ol',
  'todo',
  'quote',
  'callout',
]);

export type Alignment = 'left' | 'center' | 'right';

export interface Block {
  id: string;
  type: BlockType;
  /** Inline markdown; a toggle's title; a code block's code; empty for dividers and tables. */
  content: string;
  indent?: number;
  checked?: boolean;
  collapsed?: boolean;
  children?: Block[];
  /** Text inside a toggle without children; only `updateBody` sets it. */
  body?: string;
  rows?: string[][];
  align?: Alignment[];
  /** A code block's fence info string (its language), kept so a save writes it back. */
  lang?: string;
}

function randomId(): string {
  const c = globalThis.crypto;
  if (c && typeof c.randomUUID === 'function') return c.randomUUID();
  // Outside a secure context randomUUID is missing; build a version-4 UUID by hand.
  const bytes = new Uint8Array(16);
  if (c && typeof c.getRandomValues === 'function') c.getRandomValues(bytes);
  else for (let i = 0; i < 16; i++) bytes[i] = Math.floor(Math.random() * 256);
  bytes[6] = (bytes[6] & 0x0f) | 0x40;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  const hex = Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

export function newBlock(type: BlockType = 'p', content = '', extra?: Partial<Block>): Block {
  return { id: randomId(), type, content, ...extra };
}
