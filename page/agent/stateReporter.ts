// Editor-state reports to the endpoint, kept off the typing path: edits are
// reported after a short pause, at most one report is in flight, and while
// one is, only the newest state waits (it is built when it is sent, so fast
// typing serialises the document once per report, not once per keystroke).

export const EDIT_PAUSE_MS = 100;

export class StateReporter<T> {
  private timer: ReturnType<typeof setTimeout> | null = null;
  private inFlight = false;
  private waiting = false;
  private disposed = false;

  constructor(
    private readonly send: (state: T) => Promise<unknown>,
    private readonly build: () => T,
    private readonly pauseMs = EDIT_PAUSE_MS,
  ) {}

  /** After an edit: report once editing pauses. */
  soon(): void {
    if (this.disposed) return;
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = setTimeout(() => {
      this.timer = null;
      this.submit();
    }, this.pauseMs);
  }

  /** Report now (selection, path, focus), taking any pending edit along. */
  now(): void {
    if (this.disposed) return;
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
    this.submit();
  }

  dispose(): void {
    this.disposed = true;
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }

  private submit(): void {
    if (this.inFlight) {
      this.waiting = true;
      return;
    }
    this.inFlight = true;
    let sent: Promise<unknown>;
    try {
      sent = this.send(this.build());
    } catch (e) {
      sent = Promise.reject(e);
    }
    sent
      .catch(() => {})
      .finally(() => {
        this.inFlight = false;
        if (this.waiting && !this.disposed) {
          this.waiting = false;
          this.submit();
        }
      });
  }
}
