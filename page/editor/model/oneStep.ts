// Store calls made as one undo step; the step is closed even when a call throws.
import type { DocumentStoreApi } from './useDocumentStore';

export function oneStep(api: Pick<DocumentStoreApi, 'beginTransaction' | 'endTransaction'>, run: () => void): void {
  api.beginTransaction();
  try {
    run();
  } finally {
    api.endTransaction();
  }
}
