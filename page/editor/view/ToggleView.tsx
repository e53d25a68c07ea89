// A toggle: an arrow, an editable title, and while open its children's rows or the empty hint.
import type { FocusEventHandler, FormEventHandler, KeyboardEventHandler, MouseEvent, ReactNode } from 'react';
import type { Block } from '../model/block';
import { useT } from '../../i18n';

export interface ToggleViewProps {
  block: Block;
  open: boolean;
  placeholder: string;
  titleRef: (el: HTMLElement | null) => void;
  onToggleCollapsed: () => void;
  onTitleInput: FormEventHandler<HTMLElement>;
  onTitleKeyDown: KeyboardEventHandler<HTMLElement>;
  onTitleFocus: FocusEventHandler<HTMLElement>;
  onTitleBlur: FocusEventHandler<HTMLElement>;
  renderChildren?: () => ReactNode;
}

export const TOGGLE_EMPTY_HINT = 'Пусто. Перетащи блок сюда или нажми + слева.';

export function ToggleView(props: ToggleViewProps) {
  const t = useT();
  const { block, open } = props;
  const onArrowClick = (e: MouseEvent) => {
    e.preventDefault();
    e.stopPropagation();
    props.onToggleCollapsed();
  };
  return (
    <div className={`block block--toggle${open ? ' block--toggle--open' : ''}`}>
      <div className="block__toggle-header">
        <span
          className="block__toggle-arrow"
          contentEditable={false}
          role="button"
          aria-label={t(open ? 'block.collapse' : 'block.expand')}
          onMouseDown={(e) => e.preventDefault()}
          onClick={onArrowClick}
        >
          <svg className="block__toggle-arrow-svg" width="10" height="10" viewBox="0 0 100 100" aria-hidden="true">
            <polygon points={open ? '20,35 80,35 50,75' : '30,20 70,50 30,80'} fill="currentColor" />
          </svg>
        </span>
        <span
          ref={props.titleRef}
          className={`block__text block__toggle-title${block.content === '' ? ' is-empty' : ''}`}
          contentEditable
          suppressContentEditableWarning
          spellCheck
          data-placeholder={props.placeholder}
          onInput={props.onTitleInput}
          onKeyDown={props.onTitleKeyDown}
          onFocus={props.onTitleFocus}
          onBlur={props.onTitleBlur}
        />
      </div>
      {open && (
        <div className="block__toggle-content" contentEditable={false} data-toggle-id={block.id}>
          {props.renderChildren ? (
            props.renderChildren()
          ) : (
            <div className="block__toggle-empty" data-toggle-empty={block.id}>
              {TOGGLE_EMPTY_HINT}
            </div>
          )}
        </div>
      )}
    </div>
  );
}
