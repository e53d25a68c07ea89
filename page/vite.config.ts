import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import type { Plugin } from 'vite';

const DEV_HOST = '127.0.0.1';
const DEV_PORT = 1420;

// Nothing is allowed but what the page uses, so a script that got in anyway
// can send nothing out: no fetch, beacon, socket, frame, form or plug-in.
// - scripts: the page's own files only (no inline script, no eval);
// - styles: its own sheets, and inline ones because the terminal writes its
//   measurements into style elements; a style can load nothing the image and
//   font rules below do not allow;
// - fonts: its own files, the smallest inlined as data: addresses;
// - images: documents show local files through the asset address and images
//   from the web; data: (the editor's icons, pasted images) and blob: (images
//   converted before storing);
// - connections: none but to the page's own address, where the window hands
//   over large event payloads (a terminal's output) as raw bytes.
const POLICY: Record<string, string[]> = {
  'default-src': ["'none'"],
  'script-src': ["'self'"],
  'style-src': ["'self'", "'unsafe-inline'"],
  'font-src': ["'self'", 'data:'],
  'img-src': ["'self'", 'asset:', 'data:', 'blob:', 'http:', 'https:'],
  'connect-src': ["'self'"],
  'frame-src': ["'none'"],
  'object-src': ["'none'"],
  'base-uri': ["'none'"],
  'form-action': ["'none'"],
};

const written = (policy: Record<string, string[]>) =>
  Object.entries(policy)
    .map(([directive, sources]) => `${directive} ${sources.join(' ')}`)
    .join('; ');

/** The built page's policy. */
export const CONTENT_SECURITY_POLICY = written(POLICY);

/**
 * The development server's: the same, plus its own inline start script (by a
 * nonce drawn per start) and its update socket and requests to itself.
 */
export function developmentPolicy(nonce: string, port: number): string {
  return written({
    ...POLICY,
    'script-src': [...POLICY['script-src'], `'nonce-${nonce}'`],
    'connect-src': ["'self'", `ws://${DEV_HOST}:${port}`],
  });
}

function contentSecurityPolicy(nonce: string | null): Plugin {
  return {
    name: 'content-security-policy',
    transformIndexHtml: (_html, ctx) => {
      const address = ctx.server?.httpServer?.address();
      const port = address && typeof address === 'object' ? address.port : DEV_PORT;
      const content = nonce === null ? CONTENT_SECURITY_POLICY : developmentPolicy(nonce, port);
      return [{ tag: 'meta', attrs: { 'http-equiv': 'Content-Security-Policy', content }, injectTo: 'head-prepend' }];
    },
  };
}

export default defineConfig(({ command }) => {
  const nonce = command === 'serve' ? btoa(String.fromCharCode(...crypto.getRandomValues(new Uint8Array(18)))) : null;
  return {
    plugins: [react(), contentSecurityPolicy(nonce)],
    base: '/',
    // The development server marks its own script and style elements with the nonce.
    html: nonce === null ? {} : { cspNonce: nonce },
    build: {
      outDir: 'dist',
      emptyOutDir: true,
      assetsDir: 'assets',
      // The page loads its plug-in clients on first use; nothing is preloaded.
      modulePreload: false,
      sourcemap: false,
    },
    server: { host: DEV_HOST, port: DEV_PORT, strictPort: true },
    test: {
      environment: 'jsdom',
      include: ['**/*.test.ts', '**/*.test.tsx'],
      exclude: ['node_modules/**', 'dist/**'],
    },
  };
});
