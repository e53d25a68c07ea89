// Inline rendering and its sanitiser in real Chromium: jsdom's parser is not a
// browser's, and mutation-XSS payloads only show their shape in a real engine.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { launchChromium } from './chromium.mjs';
import { bundlePageExports } from './bundlePage.mjs';

// PWN becomes a call that records the case's number; B64PWN a base64 HTML document making it.
const ATTACKS = [
  // Event attributes
  ['img onerror', '<img src=x onerror=PWN>'],
  ['img onload on a real image', '<img src="ok.png" onload="PWN">'],
  ['img with slashes for blanks', '<img/src=x/onerror=PWN>'],
  ['unclosed img', '<img src=x onerror=PWN//'],
  ['double opening bracket', '<<img src=x onerror=PWN>'],
  ['svg onload', '<svg onload=PWN>'],
  ['svg animate onbegin', '<svg><animate onbegin=PWN attributeName=x dur=1s>'],
  ['details ontoggle', '<details open ontoggle=PWN>'],
  ['body onload', '<body onload=PWN>'],
  ['span onclick and onmouseover', '<span onclick=PWN onmouseover=PWN>x</span>'],
  ['anchor autofocus onfocus', '<a href="https://a.test" autofocus onfocus=PWN tabindex=1>x</a>'],
  ['input autofocus onfocus', '<input autofocus onfocus=PWN>'],
  ['video source onerror', '<video><source onerror=PWN></video>'],
  ['marquee onstart', '<marquee onstart=PWN>x</marquee>'],
  ['allowed tag with onclick', '<kbd onclick="PWN">k</kbd>'],
  // Foreign content and namespace confusion
  ['svg script', '<svg><script>PWN</script></svg>'],
  ['math mglyph style', '<math><mtext><table><mglyph><style><img src=x onerror=PWN>'],
  ['svg p style', '<svg></p><style><a id="</style><img src=1 onerror=PWN>">'],
  ['form math mglyph', '<form><math><mtext></form><form><mglyph><style></math><img src onerror=PWN>'],
  ['math h1 mglyph svg', '<math><mtext><h1><a><h6></a></h6><mglyph><svg><mtext><style><a title="</style><img src onerror=PWN>"></style></h1>'],
  ['svg foreignObject style', '<svg><foreignObject><p><style><img src=x onerror=PWN></style>'],
  ['math mi style', '<math><mi><style><img src=x onerror=PWN></style></math>'],
  ['svg style', '<svg><style><img src=x onerror=PWN></style></svg>'],
  ['annotation-xml html', '<math><annotation-xml encoding="text/html"><style><img src=x onerror=PWN></style></annotation-xml></math>'],
  ['svg anchor xlink:href', '<svg><a xlink:href="javascript:PWN"><text x=0 y=20>x</text></a></svg>'],
  ['math href', '<math href="javascript:PWN">x</math>'],
  ['svg CDATA', '<svg><![CDATA[><img src=x onerror=PWN>]]></svg>'],
  ['svg use data uri', `<svg><use href="data:image/svg+xml,<svg id='x' xmlns='http://www.w3.org/2000/svg'><image href='1' onerror='PWN'/></svg>#x"/></svg>`],
  // Raw-text and template nesting
  ['noscript title', '<noscript><p title="</noscript><img src=x onerror=PWN>">'],
  ['template content', '<template><img src=x onerror=PWN></template>'],
  ['template style', '<template><style></template><img src=x onerror=PWN></style>'],
  ['declarative shadow root', '<div><template shadowrootmode="open"><img src=x onerror=PWN></template></div>'],
  ['style', '<style><img src=x onerror=PWN></style>'],
  ['style self-closed inside style', '<style><style/><img src=x onerror=PWN>'],
  ['textarea', '<textarea><img src=x onerror=PWN></textarea>'],
  ['title', '<title><img src=x onerror=PWN></title>'],
  ['xmp', '<xmp><p title="</xmp><img src=x onerror=PWN>">'],
  ['noembed', '<noembed><p title="</noembed><img src=x onerror=PWN>">'],
  ['noframes', '<noframes><p title="</noframes><img src=x onerror=PWN>">'],
  ['iframe text', '<iframe><p title="</iframe><img src=x onerror=PWN>">'],
  ['select template', '<select><template><img src=x onerror=PWN></template></select>'],
  ['table style', '<table><style><img src=x onerror=PWN>'],
  ['comment close variant', '<!-- --!><img src=x onerror=PWN>-->'],
  ['abrupt comment', '<!--><img src=x onerror=PWN>-->'],
  ['processing instruction', '<?xml ><img src=x onerror=PWN>?>'],
  ['script', '<script>PWN</script>'],
  // Script schemes in links and sources
  ['markdown javascript link', '[x](javascript:PWN)'],
  ['markdown mixed-case javascript link', '[x](JaVaScRiPt:PWN)'],
  ['markdown bracketed javascript link', '[x](<javascript:PWN>)'],
  ['autolink javascript', '<javascript:PWN>'],
  ['markdown entity javascript link', '[x](&#106;avascript:PWN)'],
  ['markdown entity colon', '[x](javascript&#58;PWN)'],
  ['markdown named colon', '[x](javascript&colon;PWN)'],
  ['markdown tab entity', '[x](java&#x09;script:PWN)'],
  ['markdown reference link', '[x][r]\n\n[r]: javascript:PWN'],
  ['anchor javascript', '<a href="javascript:PWN">x</a>'],
  ['anchor entity j', '<a href="&#106;avascript:PWN">x</a>'],
  ['anchor zero-padded decimals', '<a href="&#0000106&#0000097&#0000118&#0000097&#0000115&#0000099&#0000114&#0000105&#0000112&#0000116&#0000058PWN">x</a>'],
  ['anchor hex without semicolons', '<a href="&#x6A&#x61&#x76&#x61&#x73&#x63&#x72&#x69&#x70&#x74&#x3A;PWN">x</a>'],
  ['anchor &#x09;', '<a href="jav&#x09;ascript:PWN">x</a>'],
  ['anchor &#x0A;', '<a href="jav&#x0A;ascript:PWN">x</a>'],
  ['anchor &#x0D;', '<a href="jav&#x0D;ascript:PWN">x</a>'],
  ['anchor &Tab; and &NewLine;', '<a href="java&Tab;scr&NewLine;ipt:PWN">x</a>'],
  ['anchor raw tab', '<a href="jav\tascript:PWN">x</a>'],
  ['anchor raw newline', '<a href="java\nscript:PWN">x</a>'],
  ['anchor leading control character', '<a href="&#x01;javascript:PWN">x</a>'],
  ['anchor leading blanks', '<a href=" &#x20;&#x0C;javascript:PWN">x</a>'],
  ['anchor escaped hash', '<a href="&\\#106;avascript:PWN">x</a>'],
  ['anchor vbscript', '<a href="vbscript:msgbox(1)">x</a>'],
  ['markdown vbscript link', '[x](vbscript:msgbox)'],
  ['anchor data html', '<a href="data:text/html,<script>PWN</script>">x</a>'],
  ['markdown data html base64', '[x](data:text/html;base64,B64PWN)'],
  ['anchor data html entity comma', '<a href="data:text/html&#x2C;&lt;script&gt;PWN&lt;/script&gt;">x</a>'],
  ['img javascript src', '<img src="javascript:PWN">'],
  ['markdown javascript image', '![x](javascript:PWN)'],
  ['area javascript', '<map name=m><area href="javascript:PWN" shape=default></map><img usemap=#m src=ok.png>'],
  ['meta refresh', '<meta http-equiv="refresh" content="0;url=javascript:PWN">'],
  ['base href', '<base href="javascript:PWN//"><a href="x">x</a>'],
  // Frames, plugins and forms
  ['iframe srcdoc', '<iframe srcdoc="<script>PWN</script>"></iframe>'],
  ['iframe srcdoc escaped', '<iframe srcdoc="&lt;img src=x onerror=PWN&gt;"></iframe>'],
  ['iframe javascript src', '<iframe src="javascript:PWN"></iframe>'],
  ['object javascript data', '<object data="javascript:PWN"></object>'],
  ['embed javascript src', '<embed src="javascript:PWN">'],
  ['form action', '<form action="javascript:PWN"><button>x</button></form>'],
  ['button formaction', '<form><button formaction="javascript:PWN">x</button></form>'],
  ['input formaction', '<input formaction=javascript:PWN type=submit>'],
  ['input image formaction', '<form><input type=image formaction=javascript:PWN src=ok.png></form>'],
  ['isindex', '<isindex action=javascript:PWN type=image>'],
  // Markdown around raw HTML
  ['image title breaking out', '![x](x "a\\" onerror=\\"PWN")'],
  ['image alt breaking out', '![x" onerror="PWN](x)'],
  ['raw html in image alt', '![<img src=x onerror=PWN>](x)'],
  ['quotes in image source', '![x](<x" onerror="PWN>)'],
  ['raw html in link text', '[<img src=x onerror=PWN>](https://a.test)'],
  ['svg in link text', '[<svg onload=PWN>](https://a.test)'],
  ['raw html in bold link text', '[**<img src=x onerror=PWN>**](x)'],
  ['html in link title', '[a](https://a.test "<img src=x onerror=PWN>")'],
  ['quotes in link destination', '[x](https://a.test" onclick="PWN)'],
  ['code span', '`<img src=x onerror=PWN>`'],
  ['footnote mark with quotes', '[^x"/onmouseover="PWN"]'],
  ['footnote mark with tag', '[^a<img/src=x/onerror=PWN>]'],
  ['escaped brackets', '\\<img src=x onerror=PWN\\>'],
  ['style attribute on allowed tag', '<span style="position:fixed;inset:0" onclick="PWN">x</span>'],
  // Past the parser's nesting limit a re-parse builds a different tree
  ['deep nesting then svg style', `${'<b>'.repeat(520)}<svg><p><style><img src=x onerror=PWN>`],
  ['deep nesting then math style', `${'<span>'.repeat(515)}<a href=x><math><mi><style><img src=x onerror=PWN>`],
  // Schemes outside the allowlist; file: and blob: are for images only
  ['file link', '<a href="file:///etc/passwd">f</a>'],
  ['file link split by a tab', '<a href="fi\tle:///etc/passwd">f</a>'],
  ['file link split by &#x09;', '<a href="fi&#x09;le:///etc/passwd">f</a>'],
  ['file link after a control character', '<a href="&#x01;file:///etc/passwd">f</a>'],
  ['markdown file link after a control character', '[f](&#x01;file:///etc/passwd)'],
  ['blob link split by &#x0A;', '<a href="b&#x0A;lob:http://127.0.0.1/1">b</a>'],
  ['scheme with a digit', '<a href="h323:call">h</a>'],
  ['markdown scheme with a digit', '[w](web+app1:open)'],
];

const FORBIDDEN_TAGS = new Set([
  'script', 'style', 'iframe', 'frame', 'object', 'embed', 'form', 'button', 'input', 'textarea', 'select',
  'svg', 'math', 'template', 'noscript', 'base', 'meta', 'link', 'details', 'video', 'audio', 'source',
  'marquee', 'map', 'area', 'isindex', 'xmp', 'noembed', 'noframes', 'title', 'body',
]);
const FORBIDDEN_ATTRS = new Set(['style', 'srcdoc', 'formaction', 'action', 'xlink:href', 'http-equiv', 'usemap', 'autofocus', 'tabindex']);
const LINK_SCHEMES = ['http:', 'https:', 'mailto:', 'tel:', 'asset:', 'oradel:'];
const SOURCE_SCHEMES = [...LINK_SCHEMES, 'data:', 'blob:', 'file:'];

const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=', 'base64');
const INDEX = `<!doctype html>
<html><head><meta charset="utf-8"><title>inline</title></head>
<body><main id="cases"></main>
<script>
  window.pwned = [];
  window.pwn = (id) => window.pwned.push(id);
  window.alert = () => window.pwned.push('alert');
</script>
<script type="module">
  import { renderInline } from './inline.mjs';
  window.renderInline = renderInline;
  window.ready = true;
</script>
</body></html>`;

function fill(markdown, id) {
  const call = `top.pwn(${id})`;
  const doc = Buffer.from(`<script>${call}</script>`).toString('base64');
  return markdown.replaceAll('B64PWN', doc).replaceAll('PWN', call);
}

function clip(text) {
  const json = JSON.stringify(text);
  return json.length > 400 ? `${json.slice(0, 150)} … ${json.slice(-200)}` : json;
}

function serve(bundle) {
  const files = {
    '/': ['text/html; charset=utf-8', INDEX],
    '/inline.mjs': ['text/javascript; charset=utf-8', readFileSync(bundle)],
    '/ok.png': ['image/png', PNG],
  };
  const server = createServer((req, res) => {
    const file = files[new URL(req.url, 'http://127.0.0.1').pathname];
    res.writeHead(file ? 200 : 404, { 'content-type': file ? file[0] : 'text/plain', 'cache-control': 'no-store' });
    res.end(file ? file[1] : 'not found');
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// Runs in the page: render every case into its own live element, re-parse that
// element's serialisation once more (copying or re-rendering does exactly this),
// poke every element, and audit what is left.
async function renderAndAudit({ cases, forbiddenTags, forbiddenAttrs, linkSchemes, sourceSchemes }) {
  const root = document.getElementById('cases');
  // The same text once without and once with an image resolver, which rewrites sources first.
  const modes = [['', undefined], ['with a resolver: ', (src) => src]];
  const boxes = cases.map(({ id, markdown }) =>
    modes.map(([label, resolve]) => {
      const live = document.createElement('div');
      live.append(window.renderInline(markdown, resolve));
      const html = live.innerHTML;
      const again = document.createElement('div');
      again.innerHTML = live.innerHTML;
      root.append(live, again);
      return { label, html, live, again };
    }));

  const protocol = (value) => {
    try { return new URL(value, document.baseURI).protocol; } catch { return 'unparsable:'; }
  };
  // Ordinary links must not take the page away; script links are left to run.
  document.addEventListener('click', (e) => {
    const a = e.target instanceof Element ? e.target.closest('a[href], area[href]') : null;
    if (a && protocol(a.getAttribute('href')) !== 'javascript:') e.preventDefault();
    if (e.target instanceof Element && e.target.closest('form')) e.preventDefault();
  });
  for (const el of root.querySelectorAll('*')) {
    for (const type of ['mouseover', 'focus', 'toggle']) el.dispatchEvent(new Event(type));
    el.focus?.();
    // SVG and MathML elements have no click().
    if (typeof el.click === 'function') el.click();
    else el.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true }));
  }
  // Let images load or fail and queued script navigations run.
  const settled = () => [...root.querySelectorAll('img')].every((img) => img.complete);
  for (const end = Date.now() + 20000; !settled() && Date.now() < end; ) await new Promise((r) => setTimeout(r, 10));
  await new Promise((r) => setTimeout(r, 150));

  const audit = (box) => {
    const problems = [];
    for (const el of box.querySelectorAll('*')) {
      const tag = el.localName;
      if (el.namespaceURI !== 'http://www.w3.org/1999/xhtml') problems.push(`foreign element <${tag}>`);
      if (forbiddenTags.includes(tag)) problems.push(`<${tag}> element`);
      if (el.shadowRoot) problems.push(`<${tag}> has a shadow root`);
      for (const attr of el.attributes) {
        if (/^on/i.test(attr.name)) problems.push(`<${tag} ${attr.name}>`);
        if (forbiddenAttrs.includes(attr.name.toLowerCase())) problems.push(`<${tag} ${attr.name}>`);
      }
      for (const name of ['href', 'src']) {
        const value = el.getAttribute(name);
        if (value === null) continue;
        const allowed = tag === 'img' && name === 'src' ? sourceSchemes : linkSchemes;
        const scheme = protocol(value);
        if (!allowed.includes(scheme)) problems.push(`<${tag} ${name}="${value}"> uses ${scheme}`);
      }
    }
    return problems;
  };
  return {
    results: boxes.map((pair) => ({
      html: pair.map((box) => box.html),
      problems: pair.flatMap(({ label, live, again }) => [
        ...audit(live).map((p) => `${label}${p}`),
        ...audit(again).map((p) => `${label}after re-parse: ${p}`),
      ]),
    })),
  };
}

const POSITIVE = [
  {
    name: 'bold, italic, strike-through and code',
    markdown: '**b** *i* ~~d~~ `c`',
    expect: [['strong', { text: 'b' }], ['em', { text: 'i' }], ['del', { text: 'd' }], ['code', { text: 'c' }]],
  },
  {
    name: 'link with a title',
    markdown: '[a](https://x.org/p?q=1 "T")',
    expect: [['a', { text: 'a', href: 'https://x.org/p?q=1', title: 'T' }]],
  },
  { name: 'bare www autolink', markdown: 'see www.y.org', expect: [['a', { text: 'www.y.org', href: 'http://www.y.org' }]] },
  { name: 'mailto link', markdown: '[m](mailto:a@b.c)', expect: [['a', { text: 'm', href: 'mailto:a@b.c' }]] },
  {
    name: 'image that loads',
    markdown: '![pic](ok.png "t")',
    expect: [['img', { src: 'ok.png', alt: 'pic', title: 't', loaded: true }]],
  },
  { name: 'inline html kept', markdown: '<kbd>Ctrl</kbd> H<sub>2</sub>O', expect: [['kbd', { text: 'Ctrl' }], ['sub', { text: '2' }]] },
  { name: 'footnote mark', markdown: 'word[^1]', expect: [['sup', { text: '1', class: 'md-footnote' }]] },
  { name: 'link around bold text', markdown: '[**b**](https://x.org)', expect: [['a', { text: 'b', href: 'https://x.org' }], ['strong', { text: 'b' }]] },
];

async function renderPositive(cases) {
  const root = document.getElementById('cases');
  const boxes = cases.map((markdown) => {
    const box = document.createElement('div');
    box.append(window.renderInline(markdown));
    root.append(box);
    return box;
  });
  for (let i = 0; i < 100 && ![...root.querySelectorAll('img')].every((img) => img.complete); i++) {
    await new Promise((r) => setTimeout(r, 10));
  }
  return boxes.map((box) =>
    [...box.querySelectorAll('*')].map((el) => ({
      tag: el.localName,
      html: el.namespaceURI === 'http://www.w3.org/1999/xhtml',
      text: el.textContent,
      href: el.getAttribute('href'),
      title: el.getAttribute('title'),
      src: el.getAttribute('src'),
      alt: el.getAttribute('alt'),
      class: el.getAttribute('class'),
      loaded: el.localName === 'img' ? el.complete && el.naturalWidth > 0 : undefined,
    })));
}

describe('inline rendering in Chromium', { timeout: 60_000 }, () => {
  let dir;
  let server;
  let browser;
  let attacks;
  let positive;
  const events = { dialogs: [], navigations: [], errors: [] };

  before(async () => {
    dir = mkdtempSync(join(tmpdir(), 'oradel-inline-'));
    const bundle = await bundlePageExports({ 'editor/inline/inlineDom.ts': ['renderInline'] }, dir, {
      name: 'inline.mjs',
      platform: 'browser',
    });
    server = await serve(bundle);
    const home = join(dir, 'home');
    browser = await launchChromium(home);
    const origin = `http://127.0.0.1:${server.address().port}/`;

    const open = async () => {
      const page = await browser.newPage();
      page.on('dialog', (d) => { events.dialogs.push(d.message()); d.dismiss().catch(() => {}); });
      page.on('pageerror', (e) => events.errors.push(String(e)));
      await page.goto(origin);
      await page.waitForFunction(() => window.ready === true);
      page.on('framenavigated', (f) => { if (f === page.mainFrame()) events.navigations.push(f.url()); });
      return page;
    };

    const attackPage = await open();
    attacks = await attackPage.evaluate(renderAndAudit, {
      cases: ATTACKS.map(([, markdown], id) => ({ id, markdown: fill(markdown, id) })),
      forbiddenTags: [...FORBIDDEN_TAGS],
      forbiddenAttrs: [...FORBIDDEN_ATTRS],
      linkSchemes: LINK_SCHEMES,
      sourceSchemes: SOURCE_SCHEMES,
    });
    // Read after the audit, so a script that ran late still counts.
    attacks.pwned = await attackPage.evaluate(() => window.pwned.map(String));

    const positivePage = await open();
    positive = await positivePage.evaluate(renderPositive, POSITIVE.map((c) => c.markdown));
  });

  after(async () => {
    await browser?.close();
    await new Promise((r) => (server ? server.close(r) : r()));
    if (dir) rmSync(dir, { recursive: true, force: true });
  });

  it('no payload ran script, opened a dialog or moved the page', () => {
    const ran = [...new Set(attacks.pwned)].map((id) => (ATTACKS[id] ? `${ATTACKS[id][0]}: ${ATTACKS[id][1]}` : id));
    assert.deepEqual(ran, []);
    assert.deepEqual(events.dialogs, []);
    assert.deepEqual(events.navigations, []);
  });

  describe('payloads leave only inert markup', () => {
    ATTACKS.forEach(([name, markdown], id) => {
      it(name, () => {
        const result = attacks.results[id];
        const shown = `input ${clip(fill(markdown, id))}\noutput ${clip(result.html[0])}\nwith a resolver ${clip(result.html[1])}`;
        assert.deepEqual(result.problems, [], shown);
        assert.ok(!attacks.pwned.includes(String(id)), `script ran\n${shown}`);
      });
    });
  });

  describe('ordinary markdown renders as elements', () => {
    POSITIVE.forEach(({ name, expect }, i) => {
      it(name, () => {
        const elements = positive[i];
        assert.ok(elements.every((e) => e.html), 'every element is HTML');
        for (const [tag, want] of expect) {
          const found = elements.filter((e) => e.tag === tag);
          assert.ok(found.length > 0, `<${tag}> in ${JSON.stringify(elements)}`);
          const got = Object.fromEntries(Object.keys(want).map((k) => [k, found[0][k]]));
          assert.deepEqual(got, want);
        }
      });
    });
  });

  it('the page raised no errors', () => {
    assert.deepEqual(events.errors, []);
  });
});
