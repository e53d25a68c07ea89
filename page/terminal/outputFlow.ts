// The page's half of the terminal's flow control: output is acknowledged to
// the native reader only once the emulator has parsed it, so the reader (which
// stops at about two million unacknowledged code units, and goes on below
// half of that) paces the program to what the screen really keeps up with.
// Acknowledgements go in batches (each is a command the page's main thread
// pays for), and at once whenever the emulator is idle.

export const ACK_BATCH = 256 * 1024;

export class ParsedAcknowledger {
  private pending = 0;
  private parsedUnsent = 0;

  constructor(
    private readonly ack: (units: number) => void,
    private readonly batch = ACK_BATCH,
  ) {}

  /** Output handed to the emulator; answers the callback for its parse. */
  written(units: number): () => void {
    this.pending += units;
    return () => this.parsed(units);
  }

  private parsed(units: number): void {
    this.pending -= units;
    this.parsedUnsent += units;
    if (this.parsedUnsent >= this.batch || this.pending === 0) {
      const n = this.parsedUnsent;
      this.parsedUnsent = 0;
      if (n > 0) this.ack(n);
    }
  }
}
