// An in-memory file system behind the fake bridge: the file plug-in, the
// dialogs, file_mtime, rename_file, the attachments folder and the document's
// commands (whose versions are the files' times: every write gives a new one),
// with a write log and ways to fail or hold any call.
import { FakeBridge } from '../../host/testing/fakeBridge';

export interface FakeFile {
  text: string;
  bytes?: Uint8Array;
  mtime: number;
  readOnly?: boolean;
  /** Read by the document's read as bytes that were not UTF-8. */
  notUtf8?: boolean;
  /** Holds NUL bytes: the document's read refuses it. */
  notText?: boolean;
}

export interface Write {
  path: string;
  text: string;
}

type Hold = { cmd: string; path?: string; release: Promise<void> };

export class FakeFiles {
  files = new Map<string, FakeFile>();
  folders = new Set<string>();
  writes: Write[] = [];
  /** The text the host would apply the next document edit to. */
  saved: { path: string; text: string; revision: number } | null = null;
  clock = 1_000_000;
  dialogOpen: (string | null)[] = [];
  dialogSave: (string | null)[] = [];
  messageAnswers: string[] = [];
  messages: unknown[] = [];
  /** What the host finds at "attachments" in a document folder, when not a folder of its own. */
  attachmentsRefusals = new Map<string, 'link' | 'notFolder'>();
  /** The text an interrupted save in place was writing, by path. */
  recoveries = new Map<string, string>();
  /** Calls that wait for a release before they answer. */
  private holds: Hold[] = [];
  readonly bridge: FakeBridge;

  constructor() {
    this.bridge = new FakeBridge();
    const b = this.bridge;
    const pathOf = (args: Record<string, unknown>) => String(args.path);
    const gate = async <T>(cmd: string, path: string | undefined, fn: () => T): Promise<T> => {
      const i = this.holds.findIndex((h) => h.cmd === cmd && (h.path === undefined || h.path === path));
      if (i >= 0) {
        const [hold] = this.holds.splice(i, 1);
        await hold.release;
      }
      return fn();
    };
    const read = (args: Record<string, unknown>) =>
      gate('read', pathOf(args), () => {
        const f = this.files.get(pathOf(args));
        if (!f) throw `failed to open file at path: ${pathOf(args)} with error: No such file or directory (os error 2)`;
        return f.text;
      });
    b.answer('plugin:fs|read_text_file', read);
    // The document as it opens: the host keeps the text read for the next edit.
    b.answer('read_document', async (args) => {
      this.saved = null;
      if (this.files.get(pathOf(args))?.notText) throw 'not a text file: it holds NUL bytes';
      const text = await read(args);
      this.saved = { path: pathOf(args), text, revision: Number(args.revision) };
      return { text, version: this.version(pathOf(args)), utf8: !this.files.get(pathOf(args))?.notUtf8 };
    });
    b.answer('document_version', (args) => gate('version', pathOf(args), () => this.version(pathOf(args))));
    const write = (args: Record<string, unknown>, text: string, bytes?: Uint8Array, check?: () => void) =>
      gate('write', pathOf(args), () => {
        check?.();
        const path = pathOf(args);
        const options = (args.options ?? {}) as { createNew?: boolean };
        const existing = this.files.get(path);
        if (existing && options.createNew) throw `failed to open file at path: ${path} with error: File exists (os error 17)`;
        if (existing?.readOnly) throw `failed to open file at path: ${path} with error: Permission denied (os error 13)`;
        this.clock += 10;
        this.files.set(path, { text, bytes, mtime: this.clock });
        this.writes.push({ path, text });
        return this.clock;
      });
    b.answer('plugin:fs|write_text_file', (args) => write(args, String(args.data)).then(() => null));
    // The document's saves, kept the way the host keeps them: an edit applies
    // to the text last written at the revision it names, else it is refused.
    b.answer('write_document', async (args) => {
      const path = pathOf(args);
      const last = this.saved;
      this.saved = null;
      let text: string;
      if (typeof args.editText === 'string') {
        const from = Number(args.editFrom);
        const to = Number(args.editTo);
        // The host counts UTF-16 offsets by the characters of its UTF-8 text: none falls inside a surrogate pair.
        const splitsPair = (at: number) =>
          /[\uD800-\uDBFF]/.test(last!.text[at - 1] ?? '') && /[\uDC00-\uDFFF]/.test(last!.text[at] ?? '');
        if (
          !last ||
          last.path !== path ||
          last.revision !== args.baseRevision ||
          from > to ||
          to > last.text.length ||
          splitsPair(from) ||
          splitsPair(to)
        )
          throw 'stale document edit: send the whole text';
        text = last.text.slice(0, from) + args.editText + last.text.slice(to);
      } else {
        text = String(args.text);
      }
      // Compared when the write runs: a change while it was held counts.
      const mtime = await write(args, text, undefined, () => {
        if ((args.expectedVersion ?? null) !== this.version(path)) throw 'the file changed on disk: read it again';
      });
      this.saved = { path, text, revision: Number(args.revision) };
      // The version its own write made, even when another write came right after.
      return `v${mtime}`;
    });
    b.answer('document_recovery', (args) => this.recoveries.get(pathOf(args)) ?? null);
    b.answer('discard_document_recovery', (args) => {
      this.recoveries.delete(pathOf(args));
      return null;
    });
    b.answer('plugin:fs|write_file', (args, bytes) => write(args, '', bytes as Uint8Array).then(() => null));
    b.answer('plugin:fs|exists', (args) => this.files.has(pathOf(args)) || this.folders.has(pathOf(args)));
    b.answer('plugin:fs|mkdir', (args) => {
      this.folders.add(pathOf(args));
      return null;
    });
    b.answer('prepare_attachments_folder', (args) => {
      const folder = String(args.folder);
      const refusal = this.attachmentsRefusals.get(folder);
      if (refusal) return refusal;
      this.folders.add(folder + (folder.includes('\\') ? '\\' : '/') + 'attachments');
      return null;
    });
    b.answer('file_mtime', (args) =>
      gate('mtime', pathOf(args), () => {
        const f = this.files.get(pathOf(args));
        if (!f) throw 'No such file or directory (os error 2)';
        return f.mtime;
      }),
    );
    b.answer('rename_file', (args) => {
      const from = String(args.oldPath);
      const to = String(args.newPath);
      if (this.files.has(to)) throw `Файл уже существует: ${to}`;
      const f = this.files.get(from);
      if (!f) throw 'No such file or directory (os error 2)';
      this.files.delete(from);
      this.files.set(to, f);
      return null;
    });
    b.answer('plugin:dialog|open', () => this.dialogOpen.shift() ?? null);
    b.answer('plugin:dialog|save', () => this.dialogSave.shift() ?? null);
    b.answer('plugin:dialog|message', (args) => {
      this.messages.push(args);
      return this.messageAnswers.shift() ?? 'dismissed';
    });
  }

  install(): this {
    this.bridge.install();
    return this;
  }

  put(path: string, text: string, extra: Partial<FakeFile> = {}): void {
    this.clock += 10;
    this.files.set(path, { text, mtime: this.clock, ...extra });
  }

  /** Another program changes the file (a later time). */
  changeOutside(path: string, text: string, extra: Partial<FakeFile> = {}): void {
    this.put(path, text, { readOnly: this.files.get(path)?.readOnly, ...extra });
  }

  /** The document's version as the host answers it; null when the file is not there. */
  version(path: string): string | null {
    const f = this.files.get(path);
    return f ? `v${f.mtime}` : null;
  }

  text(path: string): string | undefined {
    return this.files.get(path)?.text;
  }

  /** The next matching call waits until the returned function is called. */
  hold(cmd: 'read' | 'write' | 'mtime' | 'version', path?: string): () => void {
    let release!: () => void;
    const p = new Promise<void>((r) => (release = r));
    this.holds.push({ cmd, path, release: p });
    return release;
  }

  count(cmd: string): number {
    return this.bridge.calls.filter((c) => c.cmd === cmd).length;
  }
}
