// Markdown text mode: the whole document as one plain text. The store's block
// list stays the one source; the text area keeps the user's own forms while
// they type and shows the writer's form when a different list arrives.
import { useLayoutEffect, useRef, useState, type ChangeEvent } from 'react';
import { useT } from '../i18n';
import type { Block } from './model/block';
import { markdownToBlocks } from './markdown/markdownReader';
import { blocksToMarkdown } from './markdown/markdownWriter';
import './markdownEditor.css';

interface Props {
  blocks: Block[];
  onChange(list: Block[]): void;
}

export function MarkdownEditor({ blocks, onChange }: Props) {
  const t = useT();
  const [text, setText] = useState(() => blocksToMarkdown(blocks));
  const synced = useRef(text);
  const shown = useRef(text);

  useLayoutEffect(() => {
    const written = blocksToMarkdown(blocks);
    if (written !== synced.current && written !== shown.current) {
      synced.current = written;
      shown.current = written;
      setText(written);
    }
  }, [blocks]);

  const onInput = (e: ChangeEvent<HTMLTextAreaElement>) => {
    const next = e.target.value;
    shown.current = next;
    setText(next);
    const list = markdownToBlocks(next);
    synced.current = blocksToMarkdown(list);
    onChange(list);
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
