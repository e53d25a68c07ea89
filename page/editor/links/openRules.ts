// What a link or an image of a document may open outside the page. A document
// chooses these addresses, and some desktops run launchers and scripts on
// open, so only web and mail addresses and plain local files get through; the
// native side checks the same again, and also that the file is not executable.
import { fileUrl, localSourcePath, normalisePath } from '../../shared/imagePaths';

const WEB = /^https?:/i;
const MAIL = /^mailto:/i;
const FILE = /^file:/i;
const ANY_SCHEME = /^[A-Za-z][A-Za-z0-9+.-]*:/;
const DRIVE = /^[A-Za-z]:[\\/]/;
const ABSOLUTE = /^(?:\/|[A-Za-z]:[\\/])/;
const ASSET = /^asset:\/\/localhost\//i;

/** Files a desktop may run or install instead of showing. */
const LAUNCHER =
  /\.(?:desktop|kdelnk|sh|bash|zsh|ksh|csh|tcsh|fish|command|tool|py|pyw|pl|rb|php|lua|tcl|js|mjs|cjs|jar|exe|com|bat|cmd|ps1|vbs|vbe|wsf|msi|scr|lnk|url|appimage|run|bin|deb|rpm|flatpakref)$/i;

/** An address the page hands to the system opener; `web` ones may fall back to a browser window. */
export type OpenTarget = { url: string; web: boolean };

function mailWithAttachment(url: string): boolean {
  const query = url.indexOf('?');
  if (query < 0) return false;
  return url
    .slice(query + 1)
    .split('&')
    .some((field) => /^attach(?:ment)?$/i.test(field.split('=')[0]));
}

function decodedFilePath(url: string): string | null {
  const match = /^file:\/\/(?:localhost)?(\/[^?#]*)/i.exec(url);
  if (!match) return null;
  try {
    return decodeURIComponent(match[1]);
  } catch {
    return null;
  }
}

function fileTarget(path: string, fragment = ''): OpenTarget | null {
  if (path.includes('\0') || LAUNCHER.test(path.replace(/[\\/]+$/, ''))) return null;
  return { url: fileUrl(path) + fragment, web: false };
}

function addressTarget(url: string): OpenTarget | null {
  if (WEB.test(url)) return { url, web: true };
  if (MAIL.test(url)) return mailWithAttachment(url) ? null : { url, web: true };
  if (FILE.test(url)) {
    const path = decodedFilePath(url);
    return path === null ? null : fileTarget(path);
  }
  return null;
}

/**
 * The address a link opens: web and mail addresses as written, a path (beside
 * the document, or absolute) as its file address; null when it may not open.
 */
export function linkTarget(href: string, docPath: string | null): OpenTarget | null {
  const written = href.trim();
  if (written === '' || written.startsWith('-') || written.startsWith('#')) return null;
  if (ANY_SCHEME.test(written) && !DRIVE.test(written)) return addressTarget(written);
  const cut = written.search(/[?#]/);
  const pathPart = cut < 0 ? written : written.slice(0, cut);
  const fragment = cut >= 0 && written[cut] === '#' ? written.slice(cut) : '';
  if (pathPart === '') return null;
  if (docPath) {
    const path = localSourcePath(docPath, pathPart);
    return path === null ? null : fileTarget(path, fragment);
  }
  return ABSOLUTE.test(pathPart) ? fileTarget(normalisePath(pathPart, '/'), fragment) : null;
}

/**
 * The address an image opens: an http(s) image as written, a local image file
 * (beside the document, or shown through an asset address) as its file
 * address; null for anything else.
 */
export function imageTarget(src: string, docPath: string | null): OpenTarget | null {
  const written = src.trim();
  if (WEB.test(written)) return { url: written, web: true };
  if (ASSET.test(written)) {
    try {
      return fileTarget(decodeURIComponent(written.replace(ASSET, '')));
    } catch {
      return null;
    }
  }
  if (FILE.test(written)) return addressTarget(written);
  if (written === '' || written.startsWith('-') || (ANY_SCHEME.test(written) && !DRIVE.test(written))) return null;
  const path = localSourcePath(docPath, written);
  return path === null ? null : fileTarget(path);
}
