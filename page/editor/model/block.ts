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

// Ids only need to tell apart the blocks that live in this page at once: a
// counter does, behind a prefix drawn when the page loads, so that ids from
// before a reload (held by the host or another view) never meet these.
const ID_PREFIX = `${loadPrefix()}-`;
let idCount = 0;

function loadPrefix(): string {
  const word = new Uint32Array(1);
  const c = globalThis.crypto;
  if (c && typeof c.getRandomValues === 'function') c.getRandomValues(word);
  else word[0] = Math.floor(Math.random() * 2 ** 32);
  return word[0].toString(36).padStart(7, '0');
}

// An id is the prefix and its count in base 36. A document read makes ids by
// the thousand: the two lowest digits come from a table and the ones above
// them change once in 1,296 ids, so an id costs one short concatenation.
const DIGITS = '0123456789abcdefghijklmnopqrstuvwxyz';
const LOW_DIGITS = Array.from({ length: 36 * 36 }, (_, n) => DIGITS[Math.floor(n / 36)] + DIGITS[n % 36]);
let headCount = -1;
let head = '';

/** A block id unique among every id this page has made. */
export function newBlockId(): string {
  const n = idCount++;
  if (n < 36) return ID_PREFIX + DIGITS[n];
  const low = n % 1296;
  const high = (n - low) / 1296;
  if (high === 0) return ID_PREFIX + LOW_DIGITS[low];
  if (high !== headCount) {
    headCount = high;
    head = ID_PREFIX + high.toString(36);
  }
  return head + LOW_DIGITS[low];
}

/** The number the next id made will carry: ids made from here on count up from it. */
export function nextBlockSerial(): number {
  return idCount;
}

/** The number an id made by this page carries, or -1 for any other id. */
export function blockSerial(id: string): number {
  if (id.length <= ID_PREFIX.length || id.length > ID_PREFIX.length + 10 || !id.startsWith(ID_PREFIX)) return -1;
  // Read by hand: this runs for every block of a document read.
  let n = 0;
  for (let i = ID_PREFIX.length; i < id.length; i++) {
    const c = id.charCodeAt(i);
    const digit = c >= 48 && c <= 57 ? c - 48 : c >= 97 && c <= 122 ? c - 87 : -1;
    if (digit < 0) return -1;
    n = n * 36 + digit;
  }
  return n;
}

export function newBlock(type: BlockType = 'p', content = '', extra?: Partial<Block>): Block {
  // Most blocks of a document read have nothing extra, and the spread costs more than the block.
  if (extra === undefined) return { id: newBlockId(), type, content };
  return { id: newBlockId(), type, content, ...extra };
}
