// A clipboard that holds only HTML: the text its source application showed,
// and that text escaped so the editor stores it as text, never as markup.

// Their text is never shown.
const HIDDEN = new Set(['SCRIPT', 'STYLE', 'NOSCRIPT', 'TEMPLATE', 'IFRAME', 'OBJECT', 'HEAD', 'TITLE']);
const BLOCK = new Set([
  'ADDRESS',
  'ARTICLE',
  'ASIDE',
  'BLOCKQUOTE',
  'DD',
  'DIV',
  'DL',
  'DT',
  'FIGCAPTION',
  'FIGURE',
  'FOOTER',
  'H1',
  'H2',
  'H3',
  'H4',
  'H5',
  'H6',
  'HEADER',
  'HR',
  'LI',
  'MAIN',
  'NAV',
  'OL',
  'P',
  'PRE',
  'SECTION',
  'TABLE',
  'TR',
  'UL',
]);

/** The text the HTML shows: hidden elements dropped, blocks and line breaks on lines of their own. */
export function htmlShownText(html: string): string {
  const body = new DOMParser().parseFromString(html, 'text/html').body;
  let out = '';
  let breakDue = false;
  const newLine = () => {
    out = out.replace(/ +$/, '') + '\n';
    breakDue = false;
  };
  const emit = (text: string) => {
    if (text === '') return;
    if (breakDue) {
      newLine();
      text = text.replace(/^ +/, '');
      if (text === '') return;
    }
    out += text;
  };
  const walk = (node: Node, pre: boolean) => {
    if (node.nodeType === Node.TEXT_NODE) {
      let text = (node as Text).data;
      if (!pre) {
        text = text.replace(/[ \t\n\r\f]+/g, ' ');
        if (out === '' || out.endsWith(' ') || out.endsWith('\n')) text = text.replace(/^ /, '');
      }
      emit(text);
      return;
    }
    if (!(node instanceof Element) || HIDDEN.has(node.tagName)) return;
    if (node.tagName === 'BR') {
      newLine();
      return;
    }
    const block = BLOCK.has(node.tagName);
    if (block && out !== '') breakDue = true;
    if (node.tagName === 'TD' || node.tagName === 'TH') emit(out === '' || out.endsWith('\n') || breakDue ? '' : ' ');
    const inPre = pre || node.tagName === 'PRE';
    node.childNodes.forEach((child) => walk(child, inPre));
    if (block && out !== '') breakDue = true;
  };
  walk(body, false);
  return out.replace(/ +$/, '');
}

/** The text with a backslash before every character that would start inline markup. */
export function escapeInlineMarkup(text: string): string {
  return text.replace(/[\\`*_~[\]<>&|]/g, '\\$&');
}
