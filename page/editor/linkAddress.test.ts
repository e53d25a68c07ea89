import { describe, expect, it } from 'vitest';
import { linkAddress } from './linkAddress';

describe('linkAddress', () => {
  // [link as written, document path, address opened]
  const CASES: [string, string | null, string][] = [
    ['b.md', '/home/u/notes/a.md', 'file:///home/u/notes/b.md'],
    ['sub/b.md#part', '/home/u/my notes/a.md', 'file:///home/u/my%20notes/sub/b.md#part'],
    ['../up.md', '/home/u/notes/a.md', 'file:///home/u/up.md'],
    ['../../../../x.md', '/home/a.md', 'file:///x.md'],
    ['pic%20one.png', '/d/a.md', 'file:///d/pic%20one.png'],
    ['b.md', 'C:\\Users\\Ann Lee\\doc.md', 'file:///C:/Users/Ann%20Lee/b.md'],
    ['#heading', '/d/a.md', 'file:///d/#heading'],
    ['https://example.org/a b', '/d/a.md', 'https://example.org/a b'],
    ['mailto:x@y.test', '/d/a.md', 'mailto:x@y.test'],
    ['file:///etc/hosts', '/d/a.md', 'file:///etc/hosts'],
    ['/abs/path.md', '/d/a.md', '/abs/path.md'],
    ['\\\\server\\share', '/d/a.md', '\\\\server\\share'],
    ['b.md', null, 'b.md'],
  ];
  it.each(CASES)('%s in %s opens %s', (href, doc, opened) => {
    expect(linkAddress(href, doc)).toBe(opened);
  });
});
