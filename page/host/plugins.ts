// The plug-in clients, each loaded on first use as its own module.
export const loadApp = () => import('./app');
export const loadProcess = () => import('./process');
export const loadUpdater = () => import('./updater');
export const loadDialog = () => import('./dialog');
export const loadFs = () => import('./fs');
export const loadWebview = () => import('./webview');
export const loadClipboard = () => import('./clipboard');
