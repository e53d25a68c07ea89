// The caret column remembered across a vertical arrow move between blocks.
export interface VerticalCaret {
  x: number;
  dir: -1 | 1;
}

let pending: VerticalCaret | null = null;

export const verticalCaret = {
  get(): VerticalCaret | null {
    return pending;
  },
  set(value: VerticalCaret | null): void {
    pending = value;
  },
  take(): VerticalCaret | null {
    const value = pending;
    pending = null;
    return value;
  },
};
