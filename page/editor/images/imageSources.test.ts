import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { assetUrl } from '../../host/core';
import { makeImageSrcResolver } from './imageSources';
import { renderInline } from '../inline/inlineDom';

const hosted = window as unknown as { __ORADEL__?: unknown };

describe('makeImageSrcResolver', () => {
  beforeEach(() => {
    hosted.__ORADEL__ = { invoke: async () => null, addListener: () => 0, removeListener: () => {} };
  });
  afterEach(() => {
    delete hosted.__ORADEL__;
  });

  it.each<[string, string | null, string, string]>([
    ['windows document', 'C:\\notes\\day.md', 'attachments/a.png', assetUrl('C:\\notes\\attachments\\a.png')],
    ['posix document', '/home/u/day.md', 'attachments/a.png', assetUrl('/home/u/attachments/a.png')],
    ['doubled and mixed separators', '/home/u/day.md', 'a\\\\b//c.png', assetUrl('/home/u/a/b/c.png')],
    ['dot segments stay', '/home/u/day.md', '../x.png', assetUrl('/home/u/../x.png')],
    ['percent-escaped name', '/home/u/day.md', 'my%20pic.png', assetUrl('/home/u/my pic.png')],
    ['absolute path', '/home/u/day.md', '/srv/img/x.png', assetUrl('/srv/img/x.png')],
    ['web address', '/home/u/day.md', 'https://x.org/a.png', 'https://x.org/a.png'],
    ['data address', '/home/u/day.md', 'data:image/png;base64,AA', 'data:image/png;base64,AA'],
    ['asset address', '/home/u/day.md', 'ASSET://localhost/x', 'ASSET://localhost/x'],
    ['no document path', null, 'a.png', 'a.png'],
    ['empty source', '/home/u/day.md', '', ''],
  ])('%s', (_name, doc, src, out) => {
    expect(makeImageSrcResolver(doc)(src)).toBe(out);
  });

  it('leaves sources as written outside the host', () => {
    delete hosted.__ORADEL__;
    expect(makeImageSrcResolver('/home/u/day.md')('a.png')).toBe('a.png');
  });

  it('feeds the rendered image through the asset address', () => {
    const el = document.createElement('div');
    el.append(renderInline('![i](attachments/a.png)', makeImageSrcResolver('/home/u/day.md')));
    expect(el.querySelector('img')!.getAttribute('src')).toBe(assetUrl('/home/u/attachments/a.png'));
  });
});
