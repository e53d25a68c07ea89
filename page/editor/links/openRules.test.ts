import { describe, expect, it } from 'vitest';
import { imageTarget, linkTarget } from './openRules';

const DOC = '/home/u/notes/a.md';

describe('linkTarget', () => {
  // [link as written, document path, address handed to the opener or null]
  const CASES: [string, string | null, string | null][] = [
    ['https://example.org/a b', DOC, 'https://example.org/a b'],
    ['HTTP://example.org/', DOC, 'HTTP://example.org/'],
    ['mailto:x@y.test?subject=hi', DOC, 'mailto:x@y.test?subject=hi'],
    ['mailto:a@b?attach=/etc/passwd', DOC, null],
    ['mailto:a@b?cc=c@d&Attachment=x', DOC, null],
    ['b.md', DOC, 'file:///home/u/notes/b.md'],
    ['sub/b.md#part', '/home/u/my notes/a.md', 'file:///home/u/my%20notes/sub/b.md#part'],
    ['../up.md', DOC, 'file:///home/u/up.md'],
    ['../../../../x.md', '/home/a.md', 'file:///x.md'],
    ['pic%20one.png', '/d/a.md', 'file:///d/pic%20one.png'],
    ['../x#1.md', DOC, 'file:///home/u/x#1.md'],
    ['b.md', 'C:\\Users\\Ann Lee\\doc.md', 'file:///C:/Users/Ann%20Lee/b.md'],
    ['/abs/path.md', DOC, 'file:///abs/path.md'],
    ['/abs/path.md', null, 'file:///abs/path.md'],
    ['file:///etc/hosts', DOC, 'file:///etc/hosts'],
    ['file:///home/u/my%20pic.png', DOC, 'file:///home/u/my%20pic.png'],
    ['run-me.sh', DOC, null],
    ['launch.desktop', DOC, null],
    ['LAUNCH.Desktop', DOC, null],
    ['file:///tmp/x.desktop', DOC, null],
    ['file:///tmp/x%2Edesktop', DOC, null],
    ['tool.AppImage', DOC, null],
    ['b.md', null, null],
    ['-rf', null, null],
    ['-rf', DOC, null],
    ['  --help', DOC, null],
    ['#heading', DOC, null],
    ['', DOC, null],
    ['javascript:alert(1)', DOC, null],
    ['JaVaScRiPt:alert(1)', DOC, null],
    ['data:text/html,<script>alert(1)</script>', DOC, null],
    ['vbscript:msgbox', DOC, null],
    ['smb://host/share', DOC, null],
    ['ssh://-oProxyCommand=touch%20pwned@host', DOC, null],
    ['file://server/share/x.md', DOC, null],
  ];
  it.each(CASES)('%s in %s opens %s', (href, doc, opened) => {
    expect(linkTarget(href, doc)?.url ?? null).toBe(opened);
  });

  it('lets only web and mail addresses fall back to a browser window', () => {
    expect(linkTarget('https://x.org/', DOC)?.web).toBe(true);
    expect(linkTarget('mailto:a@b', DOC)?.web).toBe(true);
    expect(linkTarget('b.md', DOC)?.web).toBe(false);
  });
});

describe('imageTarget', () => {
  // [image source (written or shown), document path, address handed to the opener or null]
  const CASES: [string, string | null, string | null][] = [
    ['https://x.org/a.png?s=1', DOC, 'https://x.org/a.png?s=1'],
    ['http://x.org/a.png', null, 'http://x.org/a.png'],
    ['attachments/my pic.png', DOC, 'file:///home/u/notes/attachments/my%20pic.png'],
    ['attachments/my%20pic.png', DOC, 'file:///home/u/notes/attachments/my%20pic.png'],
    ['/srv/pics/a.png', DOC, 'file:///srv/pics/a.png'],
    ['asset://localhost/%2Fsrv%2Fpics%2Fa%20b.png', null, 'file:///srv/pics/a%20b.png'],
    ['file:///srv/a.png', DOC, 'file:///srv/a.png'],
    ['attachments/a.png', null, null],
    ['javascript:alert(1)', DOC, null],
    ['data:image/png;base64,AAAA', DOC, null],
    ['vbscript:x', DOC, null],
    ['smb://host/share/a.png', DOC, null],
    ['ssh://-oProxyCommand=x@host', DOC, null],
    ['file:///home/u/x.desktop', DOC, null],
    ['x.desktop', DOC, null],
    ['mailto:a@b?attach=/etc/passwd', DOC, null],
    ['blob:oradel://localhost/1234', DOC, null],
    ['-rf', DOC, null],
    ['', DOC, null],
  ];
  it.each(CASES)('%s in %s opens %s', (src, doc, opened) => {
    expect(imageTarget(src, doc)?.url ?? null).toBe(opened);
  });
});
