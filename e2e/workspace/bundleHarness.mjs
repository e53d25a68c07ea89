// Bundles the workspace's browser harness (React, the components and their
// style sheets) into one module for a plain page.
import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { pageRoot } from '../page/bundlePage.mjs';

// Style sheets become a <style> element, as the page's own build puts them in.
const cssAsStyle = {
  name: 'css-as-style',
  load(id) {
    if (!id.endsWith('.css')) return null;
    const css = readFileSync(id, 'utf8');
    return { code: `const s = document.createElement("style"); s.textContent = ${JSON.stringify(css)}; document.head.appendChild(s);`, moduleType: "js" };
  },
};

export async function bundleHarness(dir) {
  const page = pageRoot();
  const { rolldown } = await import(pathToFileURL(createRequire(join(page, 'package.json')).resolve('rolldown')).href);
  const entry = join(dir, 'entry.ts');
  writeFileSync(entry, `export * from ${JSON.stringify(join(page, 'workspace/testing/browserHarness.tsx'))};\n`);
  const bundle = await rolldown({
    input: entry,
    platform: 'browser',
    logLevel: 'silent',
    plugins: [cssAsStyle],
    transform: { define: { 'process.env.NODE_ENV': '"development"' } },
  });
  const out = join(dir, 'harness.mjs');
  try {
    // The plug-in clients load on demand in the page; one file here.
    await bundle.write({ file: out, format: 'esm', codeSplitting: false });
  } finally {
    await bundle.close();
  }
  return out;
}
