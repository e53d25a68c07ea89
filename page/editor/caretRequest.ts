// Where the caret goes in a block the store is about to focus, when not at its end.
interface CaretRequest {
  id: string;
  offset: number;
}

let pending: CaretRequest | null = null;

export const caretRequest = {
  set(value: CaretRequest | null): void {
    pending = value;
  },
  /** The offset asked for the block `id`, once; null when none was. */
  take(id: string): number | null {
    if (!pending || pending.id !== id) return null;
    const { offset } = pending;
    pending = null;
    return offset;
  },
};
