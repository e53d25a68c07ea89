// The overlays the editor shows above its rows while their state is set. The
// image overlay, the image menu and the link popover are filled in by their own
// modules; a slot left empty shows nothing.
import type { ComponentType } from 'react';
import type { ImageMenuState, ImageSelection, LinkPopoverState } from '../editorState';
import type { EditorRuntime } from '../runtime';

export interface ImageOverlayProps {
  selection: ImageSelection;
  rt: EditorRuntime;
}

export interface ImageMenuProps {
  state: ImageMenuState;
  rt: EditorRuntime;
  onClose: () => void;
}

export interface LinkPopoverProps {
  state: LinkPopoverState;
  onChange: (patch: Partial<Pick<LinkPopoverState, 'text' | 'url'>>) => void;
  onSave: () => void;
  onOpen: () => void;
  onRemove: () => void;
  onClose: () => void;
}

export const overlaySlots: {
  ImageOverlay: ComponentType<ImageOverlayProps> | null;
  ImageMenu: ComponentType<ImageMenuProps> | null;
  LinkPopover: ComponentType<LinkPopoverProps> | null;
} = {
  ImageOverlay: null,
  ImageMenu: null,
  LinkPopover: null,
};
