// Bundles modules of the page's TypeScript into one ES module with the page's
// own rolldown, so node scripts and browser tests run the shipped code as is.
import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

export function pageRoot() {
  const root = process.env.ORADEL_ROOT ?? resolve(import.meta.dirname, '../..');
  return join(root, 'page');
}

// Style sheets imported by components become a module that adds them to the page.
const injectCss = {
  name: 'inject-css',
  load(id) {
    if (!id.endsWith('.css')) return null;
    const css = readFileSync(id, 'utf8');
    return `const s = document.createElement('style'); s.textContent = ${JSON.stringify(css)}; document.head.append(s);`;
  },
};

// exportsByFile: { 'editor/inline/inlineDom.ts': ['renderInline'] }, paths inside page/.
// Writes dir/entry.ts and dir/<name> and returns the bundle's path.
// format 'iife' with globalName puts the exports on one global (for pages a script is injected into).
export async function bundlePageExports(exportsByFile, dir, { name = 'bundle.mjs', platform = 'node', format = 'esm', globalName } = {}) {
  const page = pageRoot();
  const entry = join(dir, 'entry.ts');
  writeFileSync(
    entry,
    Object.entries(exportsByFile)
      .map(([file, names]) => `export { ${names.join(', ')} } from ${JSON.stringify(join(page, file))};`)
      .join('\n'),
  );
  return bundleModule(entry, join(dir, name), { platform, format, globalName });
}

// Bundles one module and what it imports (resolved from where it stands) into `out`.
export async function bundleModule(input, out, { platform = 'node', format = 'esm', globalName } = {}) {
  const pageRequire = createRequire(join(pageRoot(), 'package.json'));
  const { rolldown } = await import(pathToFileURL(pageRequire.resolve('rolldown')).href);
  const bundle = await rolldown({
    input,
    platform,
    logLevel: 'silent',
    plugins: platform === 'browser' ? [injectCss] : [],
    transform: { define: { 'process.env.NODE_ENV': JSON.stringify('production') } },
    moduleTypes: { '.css': 'js' },
  });
  try {
    // One file: plug-in clients loaded on demand are inlined.
    await bundle.write({ file: out, format, name: globalName, codeSplitting: false });
  } finally {
    await bundle.close();
  }
  return out;
}
