import { describe, expect, it } from 'vitest';
import { escapeInlineMarkup, htmlShownText } from './htmlPaste';

describe('htmlShownText', () => {
  // [clipboard HTML, text it shows]
  const CASES: [string, string][] = [
    ['<p><b>bold</b> text</p><p>next</p>', 'bold text\nnext'],
    ['a<script>alert(1)</script>b<style>p{color:red}</style>c<noscript>n</noscript><template>t</template>', 'abc'],
    ['<html><head><title>T</title><script>x</script></head><body>shown</body></html>', 'shown'],
    ['Say &lt;b&gt;hi&lt;/b&gt; &amp;amp;', 'Say <b>hi</b> &amp;'],
    ['  many   spaces\n and\tbreaks  ', 'many spaces and breaks'],
    ['one<br>two<br/><br>three', 'one\ntwo\n\nthree'],
    ['<div><p>nested</p></div><div>blocks</div>', 'nested\nblocks'],
    ['<ul><li>a</li><li>b</li></ul>', 'a\nb'],
    ['<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>', 'a b\nc'],
    ['<pre>  keep\n    this</pre>', '  keep\n    this'],
    ['<img src=x onerror="alert(1)">', ''],
  ];
  it.each(CASES)('%s shows %j', (html, text) => {
    expect(htmlShownText(html)).toBe(text);
  });
});

describe('escapeInlineMarkup', () => {
  it.each([
    ['<b>x</b>', '\\<b\\>x\\</b\\>'],
    ['*a* _b_ `c` ~~d~~ [e](f) ![g](h)', '\\*a\\* \\_b\\_ \\`c\\` \\~\\~d\\~\\~ \\[e\\](f) !\\[g\\](h)'],
    ['&amp; a|b \\', '\\&amp; a\\|b \\\\'],
    ['plain words, 1. 2) # - +', 'plain words, 1. 2) # - +'],
  ])('%s -> %s', (text, escaped) => {
    expect(escapeInlineMarkup(text)).toBe(escaped);
  });
});
