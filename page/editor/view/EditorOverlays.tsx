// The overlays above the rows: grip menu, image overlay, image menu, toast and link popover.
import type { EditorUiState } from '../model/editorState';
import { replaceLink, unlinkAt } from '../inline/inlineEdits';
import { openTarget } from '../links/openAddress';
import { linkTarget } from '../links/openRules';
import { ImageMenu } from '../images/ImageMenu';
import { ImageOverlay } from '../images/ImageOverlay';
import { LinkEditPopover, type LinkPopoverProps } from '../links/LinkEditPopover';
import { BlockMenu } from './BlockMenu';
import type { EditorRuntime } from '../model/runtime';

function linkActions(rt: EditorRuntime, state: NonNullable<EditorUiState['openLinkPopover']>): LinkPopoverProps {
  const close = () => rt.setUi({ openLinkPopover: null });
  const edit = (change: (content: string) => string) => {
    const api = rt.api();
    const block = rt.block(state.blockId);
    if (block) {
      const next = change(block.content);
      if (next !== block.content) api.updateContent(block.id, next);
    }
    close();
  };
  return {
    state,
    onChange: (patch) => rt.setUi((ui) => (ui.openLinkPopover ? { openLinkPopover: { ...ui.openLinkPopover, ...patch } } : {})),
    onSave: () => edit((content) => replaceLink(content, state.linkIdx, state.text, state.url)),
    onOpen: () => {
      openTarget(rt, linkTarget(state.url, rt.filePath()));
      close();
    },
    onRemove: () => edit((content) => unlinkAt(content, state.linkIdx)),
    onClose: close,
  };
}

export function EditorOverlays({ rt, ui }: { rt: EditorRuntime; ui: EditorUiState }) {
  const grip = ui.openGripMenu;
  const gripBlock = grip ? rt.block(grip.id) : null;
  return (
    <>
      {grip && (
        <BlockMenu
          positionAbsolute={{ top: grip.top, left: grip.left, bottomAbove: grip.bottomAbove }}
          currentType={gripBlock?.type}
          onSelect={(type) => rt.api().changeType(grip.id, type)}
          onDelete={() => rt.api().remove(grip.id)}
          onClose={() => rt.setUi({ openGripMenu: null })}
        />
      )}
      {ui.imageSelection && <ImageOverlay selection={ui.imageSelection} rt={rt} />}
      {ui.openImageMenu && <ImageMenu state={ui.openImageMenu} rt={rt} onClose={() => rt.setUi({ openImageMenu: null })} />}
      {ui.toastText !== null && (
        <div className="editor__toast" role="status">
          {ui.toastText}
        </div>
      )}
      {ui.openLinkPopover && <LinkEditPopover {...linkActions(rt, ui.openLinkPopover)} />}
    </>
  );
}
