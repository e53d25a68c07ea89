import { describe, expect, it } from 'vitest';
import { displayName, folderOf, joinPath, relativePath } from './paths';

describe('path rules', () => {
  // [path, its folder, the name the title bar and the tabs show]
  it.each<[string, string, string]>([
    ['C:\\docs\\a.md', 'C:\\docs', 'a.md'],
    ['C:\\a/b.md', 'C:\\a', 'b.md'],
    ['C:/docs/a.md', 'C:/docs', 'a.md'],
    ['C:\\a.md', 'C:\\', 'a.md'],
    ['C:a.md', 'C:', 'C:a.md'],
    ['\\\\server\\share\\a.md', '\\\\server\\share', 'a.md'],
    ['/home/u/n.md', '/home/u', 'n.md'],
    ['/home/u/mixed\\b.md', '/home/u/mixed', 'b.md'],
    ['/home//u.md', '/home', 'u.md'],
    ['/b.md', '/', 'b.md'],
    ['a.md', '', 'a.md'],
    ['/home/u/folder/', '/home/u', '/home/u/folder/'],
    ['C:\\docs\\', 'C:\\', 'C:\\docs\\'],
    ['/', '/', '/'],
  ])('%j lies in %j and shows as %j', (path, folder, name) => {
    expect(folderOf(path)).toBe(folder);
    expect(displayName(path)).toBe(name);
  });

  // A file named in the folder of each path above is that path again.
  it.each<[string, string, string]>([
    ['C:\\d', 'a.md', 'C:\\d\\a.md'],
    ['C:\\d\\', 'a.md', 'C:\\d\\a.md'],
    ['C:\\', 'a.md', 'C:\\a.md'],
    ['C:\\a', 'b.md', 'C:\\a\\b.md'],
    ['/d', 'a.md', '/d/a.md'],
    ['/', 'a.md', '/a.md'],
    ['', 'a.md', 'a.md'],
  ])('joinPath(%j, %j) = %j', (folder, name, joined) => expect(joinPath(folder, name)).toBe(joined));

  it.each<[string, string, string]>([
    ['C:\\Docs', 'c:\\docs\\attachments\\x.png', 'attachments/x.png'],
    ['C:\\Docs\\a', 'C:\\Docs\\b\\x.png', '../b/x.png'],
    ['C:\\Docs', 'D:\\x.png', 'D:\\x.png'],
    ['C:\\Docs', 'C:\\Docs', ''],
    ['C:\\Docs', '/Docs/x.png', '../../Docs/x.png'],
    ['/home/u/Notes', '/home/u/notes/x.png', '../notes/x.png'],
    ['/home/u/notes', '/home/u/notes/attachments/x.png', 'attachments/x.png'],
    ['/home//u/', '/home/u/a/b.png', 'a/b.png'],
    ['/', '/x.png', 'x.png'],
  ])('relativePath(%j, %j) = %j', (folder, target, rel) => expect(relativePath(folder, target)).toBe(rel));
});
