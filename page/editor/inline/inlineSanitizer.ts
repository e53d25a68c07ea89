// Allowlist sanitiser for rendered inline markdown. The page's content
// security policy runs only its own scripts and sends nothing out, but the
// bridge can start programs and read files, so no markup of a document may
// reach it: a built face passes through it before any element shows it:
// inline elements only, no event attributes, and only ordinary link schemes
// (plus data:, blob: and file: for images).
import DOMPurify, { type DOMPurify as Purifier } from 'dompurify';

const INLINE_TAGS = new Set([
  'a',
  'abbr',
  'b',
  'bdi',
  'bdo',
  'br',
  'cite',
  'code',
  'del',
  'dfn',
  'em',
  'i',
  'img',
  'ins',
  'kbd',
  'mark',
  'q',
  's',
  'samp',
  'small',
  'span',
  'strong',
  'sub',
  'sup',
  'time',
  'u',
  'var',
  'wbr',
]);
// data-link-idx and data-img-idx carry the renderer's own index of a link or image.
const ATTRIBUTES = [
  'href',
  'title',
  'src',
  'alt',
  'width',
  'height',
  'class',
  'data-fn',
  'data-link-idx',
  'data-img-idx',
  'datetime',
  'dir',
  'lang',
];

// Schemes a link or image may use; anything else with a scheme is dropped.
// Relative addresses have no scheme and pass; a scheme may hold digits ("h323:").
const ALLOWED_URI = /^(?:(?:https?|mailto|tel|asset|oradel|blob|file):|[^a-z]|[a-z][a-z0-9+.-]*(?:[^a-z0-9+.\-:]|$))/i;
const IMAGE_ONLY_SCHEME = /^(?:blob|file):/i;
// What a browser's URL parser drops before it reads the scheme ("fi\tle:", "\x01file:").
const URL_IGNORED = /[\u0000-\u0020\u00A0\u1680\u180E\u2000-\u2029\u205F\u3000]/g;
const FOOTNOTE_CLASS = 'md-footnote';

let purifier: Purifier | null = null;

function instance(): Purifier | null {
  if (purifier) return purifier;
  if (typeof window === 'undefined') return null;
  const p = DOMPurify(window);
  if (!p.isSupported) return null;
  p.addHook('afterSanitizeAttributes', (node) => {
    const el = node as Element;
    if (el.tagName === 'A' && IMAGE_ONLY_SCHEME.test((el.getAttribute('href') ?? '').replace(URL_IGNORED, ''))) {
      el.removeAttribute('href');
    }
    const cls = el.getAttribute('class');
    if (cls !== null && !(el.tagName === 'SUP' && cls === FOOTNOTE_CLASS)) el.removeAttribute('class');
  });
  // Set once: a configuration handed to every call is parsed again on every call.
  p.setConfig({
    ALLOWED_TAGS: [...INLINE_TAGS],
    ALLOWED_ATTR: ATTRIBUTES,
    ALLOW_DATA_ATTR: false,
    ALLOW_ARIA_ATTR: false,
    ALLOWED_URI_REGEXP: ALLOWED_URI,
    RETURN_TRUSTED_TYPE: false,
    // The face's own nodes stay: positions are recorded on them.
    IN_PLACE: true,
  });
  purifier = p;
  return p;
}

/** Whether the sanitiser keeps an element of this (lower-case) tag. */
export function isInlineTag(tag: string): boolean {
  return INLINE_TAGS.has(tag);
}

/**
 * Takes the attributes the allow-list does not hold off the elements under
 * `root`, an element of an allowed tag holding only allowed ones; false when
 * no sanitiser works here.
 */
export function sanitizeInPlace(root: HTMLElement): boolean {
  const p = instance();
  if (!p) return false;
  p.sanitize(root);
  return true;
}
