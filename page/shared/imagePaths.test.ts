import { describe, expect, it } from 'vitest';
import { newBlock } from '../editor/model/block';
import { planImageDeletion } from '../editor/images/deletePlan';
import { markdownToBlocks } from '../editor/markdown/markdownReader';
import { imageSrcAt } from '../editor/inline/inlineEdits';
import { fileUrl, localSourcePath, sidebarImageMarkup } from './imagePaths';

describe('localSourcePath', () => {
  it.each([
    ['/home/u/notes/day.md', 'attachments/a.png', '/home/u/notes/attachments/a.png'],
    ['/home/u/notes/day.md', 'attachments//sub\\a.png', '/home/u/notes/attachments/sub/a.png'],
    ['/home/u/notes/day.md', './attachments/../a.png', '/home/u/notes/a.png'],
    ['/home/u/notes/day.md', '../../.ssh/id_rsa', '/home/.ssh/id_rsa'],
    ['/home/u/notes/day.md', '../../../../../../etc/x.png', '/etc/x.png'],
    ['/home/u/notes/day.md', 'my%20pic%20(1).png', '/home/u/notes/my pic (1).png'],
    ['/home/u/notes/day.md', '/srv/pics/a.png', '/srv/pics/a.png'],
    ['C:\\notes\\day.md', 'attachments/a.png', 'C:\\notes\\attachments\\a.png'],
    ['C:\\notes\\day.md', 'D:/pics/a.png', 'D:\\pics\\a.png'],
    ['/day.md', 'attachments/a.png', '/attachments/a.png'],
    ['C:\\a/day.md', 'x.png', 'C:\\a\\x.png'],
    ['/home/u/notes/day.md', 'https://x.org/a.png', null],
    ['/home/u/notes/day.md', 'asset://localhost/%2Fa.png', null],
    ['/home/u/notes/day.md', 'FILE:///a.png', null],
    [null, 'attachments/a.png', null],
  ])('%s + %s -> %s', (doc, src, path) => {
    expect(localSourcePath(doc, src)).toBe(path);
  });
});

describe('fileUrl', () => {
  it('builds file addresses from absolute paths', () => {
    expect(fileUrl('/a b/c.png')).toBe('file:///a%20b/c.png');
  });
});

describe('sidebarImageMarkup', () => {
  it.each([
    ['/home/u/n/day.md', '/home/u/n/pics/my pic (1).png', '![](pics/my%20pic%20%281%29.png)'],
    ['/home/u/n/day.md', '/home/u/other/<a>.png', '![](../other/%3Ca%3E.png)'],
    ['/home/u/n/day.md', '/home/u/n/100%.png', '![](100%25.png)'],
    ['C:\\n\\day.md', 'D:\\pics\\a.png', '![](D:\\pics\\a.png)'],
  ])('%s, %s -> %s', (doc, image, markup) => {
    expect(sidebarImageMarkup(doc, image)).toBe(markup);
  });

  // Read back from the document as the reader sees it after a reload.
  it.each([
    'my pic (1).png',
    'two\nlines.png',
    'fence\n```\nafter.png',
    'a `code` span.png',
    'cr\r\ntab\t\u0085\u2028.png',
    '~~~ tilde fence.png',
    'caf\u00E9 #1?.png',
  ])('writes %j in a form the reader takes back whole', (name) => {
    const markup = sidebarImageMarkup('/d/day.md', '/d/' + name);
    const blocks = markdownToBlocks('before\n\n' + markup + '\n\nafter\n');
    expect(blocks.map((b) => [b.type, b.content])).toEqual([
      ['p', 'before'],
      ['p', markup],
      ['p', 'after'],
    ]);
    expect(localSourcePath('/d/day.md', imageSrcAt(blocks[1].content, 0) ?? '')).toBe('/d/' + name);
  });
});

describe('planImageDeletion', () => {
  const doc = '/home/u/notes/day.md';
  const plan = (contents: string[], at = 0, imgIdx = 0, hosted = true, path: string | null = doc) => {
    const blocks = contents.map((c) => newBlock('p', c));
    return planImageDeletion(blocks, blocks[at].id, imgIdx, path, hosted);
  };

  it.each([
    ['an attachment', ['![](attachments/a.png)'], '/home/u/notes/attachments/a.png'],
    ['an escaped name', ['![](attachments/my%20pic.png)'], '/home/u/notes/attachments/my pic.png'],
    ['an img tag', ['<img src="attachments/a.png" width="20">'], '/home/u/notes/attachments/a.png'],
    ['outside the folder', ['![x](../../.ssh/id_rsa)'], null],
    ['outside with an image name', ['![](../secret.png)'], null],
    ['inside but not an image', ['![](attachments/run.sh)'], null],
    ['an absolute path elsewhere', ['![](/etc/x.png)'], null],
    ['an absolute path inside', ['![](/home/u/notes/a.png)'], '/home/u/notes/a.png'],
    ['the folder itself', ['![](./)'], null],
    ['a remote image', ['![](https://x.org/a.png)'], null],
    ['shared by another block', ['![](attachments/a.png)', 'see ![](./attachments/a.png)'], null],
    ['shared in the same block', ['![](attachments/a.png) ![](attachments/a.png)'], null],
  ])('%s', (_name, contents, file) => {
    expect(plan(contents)?.file).toBe(file);
  });

  it('keeps the file when a table cell shows it', () => {
    const blocks = [newBlock('p', '![](attachments/a.png)'), newBlock('table', '', { rows: [['![](attachments/a.png)']] })];
    expect(planImageDeletion(blocks, blocks[0].id, 0, doc, true)?.file).toBeNull();
  });

  it('keeps the file when a toggle child shows it', () => {
    const child = newBlock('p', '![](attachments/a.png)');
    const blocks = [newBlock('p', '![](attachments/a.png)'), newBlock('toggle', 't', { children: [child] })];
    expect(planImageDeletion(blocks, blocks[0].id, 0, doc, true)?.file).toBeNull();
  });

  it.each([
    ['outside the host', false, doc],
    ['a document without a path', true, null],
  ])('never removes a file %s', (_name, hosted, path) => {
    expect(plan(['![](attachments/a.png)'], 0, 0, hosted, path)?.file).toBeNull();
  });

  it('removes only the markup and names the image', () => {
    expect(plan(['a ![](attachments/x/b.png) c'])).toMatchObject({ name: 'b.png', nextContent: 'a  c' });
    expect(plan(['![](https://x.org/a.png)'])).toMatchObject({ name: 'a.png', nextContent: '' });
  });

  it('finds nothing for a missing block', () => {
    expect(planImageDeletion([newBlock('p', 'x')], 'nope', 0, doc, true)).toBeNull();
  });
});
