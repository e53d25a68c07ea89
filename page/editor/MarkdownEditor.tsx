// Markdown text mode: the whole document as one plain text, the file's own
// where the blocks were not touched. The store's block list stays the one
// source; every change of the text is read anew and becomes the remembered
// reading, so the text the user typed is the text a save writes.
import { useLayoutEffect, useRef, useState, type ChangeEvent } from 'react';
import { useT } from '../i18n';
import type { Block } from './model/block';
import { readDocument, type DocumentSource } from './markdown/documentSource';
import { documentText } from './markdown/documentWriter';
import './markdownEditor.css';

interface Props {
  blocks: Block[];
  source: DocumentSource | null;
  onChange(list: Block[], source: DocumentSource): void;
}

// A text area holds line feeds only: the file's line ends and mark are put back on the way out.
function shownText(blocks: Block[], source: DocumentSource | null): string {
  return documentText({ blocks, source })
    .slice(source?.bom.length ?? 0)
    .replace(/\r\n/g, '\n');
}

function fileText(shown: string, source: DocumentSource | null): string {
  if (!source) return shown;
  return source.bom + (source.lineEnd === '\r\n' ? shown.replace(/\n/g, '\r\n') : shown);
}

export function MarkdownEditor({ blocks, source, onChange }: Props) {
  const t = useT();
  const [text, setText] = useState(() => shownText(blocks, source));
  const shown = useRef(text);

  useLayoutEffect(() => {
    const written = shownText(blocks, source);
    if (written !== shown.current) {
      shown.current = written;
      setText(written);
    }
  }, [blocks, source]);

  const onInput = (e: ChangeEvent<HTMLTextAreaElement>) => {
    const next = e.target.value;
    shown.current = next;
    setText(next);
    const reading = readDocument(fileText(next, source));
    onChange(reading.blocks, reading.source);
  };

  return (
    <div className="editor">
      <div className="md-editor__inner">
        <textarea
          className="md-editor__textarea"
          spellCheck={false}
          placeholder={t('markdown.placeholder')}
          value={text}
          onChange={onInput}
        />
      </div>
    </div>
  );
}
