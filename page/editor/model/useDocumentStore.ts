// React binding of the document store: one store for the life of the page,
// read as an external store, one history observation per batch of operations.
import { useLayoutEffect, useState, useSyncExternalStore } from 'react';
import { DocumentStore, type DocumentStoreApi } from './documentStore';

export type { DocumentStoreApi };

export function useDocumentStore(): DocumentStoreApi {
  const [store] = useState(() => new DocumentStore());
  // A new object per operation: React batches the updates of one event into
  // one render, after which the layout effect observes the batch once.
  const api = useSyncExternalStore(store.subscribe, store.api);

  useLayoutEffect(() => {
    store.observe();
  }, [store, api]);

  return api;
}
