// Builds a browser harness of page code with the page's own Vite (styles
// included), as one ES module and one style sheet in dir.
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { pageRoot } from './bundlePage.mjs';

// entry: a path inside page/. Answers { script, style } paths.
export async function buildPageHarness(entry, dir) {
  const page = pageRoot();
  const pageRequire = createRequire(join(page, 'package.json'));
  const { build } = await import(pathToFileURL(pageRequire.resolve('vite')).href);
  const { default: react } = await import(pathToFileURL(pageRequire.resolve('@vitejs/plugin-react')).href);
  await build({
    root: page,
    configFile: false,
    logLevel: 'silent',
    plugins: [react()],
    define: { 'process.env.NODE_ENV': '"production"' },
    build: {
      outDir: dir,
      emptyOutDir: false,
      minify: false,
      cssCodeSplit: false,
      lib: { entry: join(page, entry), formats: ['es'], fileName: () => 'harness.mjs', cssFileName: 'harness' },
    },
  });
  return { script: join(dir, 'harness.mjs'), style: join(dir, 'harness.css') };
}
