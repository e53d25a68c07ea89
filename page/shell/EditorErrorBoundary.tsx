// Keeps a failing block editor from taking the page down: a render error
// remounts the editor over the same document store. An error that keeps coming
// back stops the remounting and shows what failed, so the page never spins.
import { Component, type ReactNode } from 'react';

export const MAX_REMOUNTS = 3;
export const REMOUNT_WINDOW_MS = 5000;

export interface FallbackTexts {
  title: string;
  retry: string;
  markdownHint: string;
}

interface Props {
  children?: ReactNode;
  texts: FallbackTexts;
  /** Switches to markdown text mode, which the boundary does not wrap. */
  onMarkdownMode?: () => void;
  now?: () => number;
}

interface State {
  resetKey: number;
  /** Set between catching an error and deciding what to do with it. */
  caught: boolean;
  failure: string | null;
}

/** Whether one more remount fits: fewer than MAX_REMOUNTS within the window. */
export function mayRemount(recent: readonly number[], now: number): boolean {
  return recent.filter((t) => now - t < REMOUNT_WINDOW_MS).length < MAX_REMOUNTS;
}

export class EditorErrorBoundary extends Component<Props, State> {
  state: State = { resetKey: 0, caught: false, failure: null };
  private remounts: number[] = [];

  static getDerivedStateFromError(): Partial<State> {
    return { caught: true };
  }

  componentDidCatch(error: unknown): void {
    const message = error instanceof Error ? error.message : String(error);
    const now = (this.props.now ?? Date.now)();
    if (mayRemount(this.remounts, now)) {
      this.remounts = [...this.remounts.filter((t) => now - t < REMOUNT_WINDOW_MS), now];
      console.warn('[EditorErrorBoundary] caught:', message, '- recovering via remount');
      this.setState((s) => ({ resetKey: s.resetKey + 1, caught: false }));
    } else {
      console.error('[EditorErrorBoundary] giving up after repeated failures:', message);
      this.setState({ failure: message, caught: false });
    }
  }

  private retry = () => {
    this.remounts = [];
    this.setState((s) => ({ resetKey: s.resetKey + 1, caught: false, failure: null }));
  };

  render() {
    const { failure, resetKey, caught } = this.state;
    const { texts, onMarkdownMode } = this.props;
    if (failure !== null) {
      return (
        <div className="editor-failure" role="alert">
          <p className="editor-failure__title">{texts.title}</p>
          <pre className="editor-failure__error">{failure}</pre>
          <div className="editor-failure__actions">
            <button type="button" className="btn btn--sm btn--primary" onClick={this.retry}>
              {texts.retry}
            </button>
            <button type="button" className="btn btn--sm" onClick={onMarkdownMode}>
              {texts.markdownHint}
            </button>
          </div>
        </div>
      );
    }
    if (caught) return null;
    return (
      <div key={resetKey} style={{ display: 'contents' }}>
        {this.props.children}
      </div>
    );
  }
}
