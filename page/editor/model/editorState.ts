// The block editor's own state records, shared by its handlers and overlays.
import type { BlockType } from './block';

export type DropPosition = 'before' | 'after' | 'into-end';

export interface DropTarget {
  blockId: string;
  position: DropPosition;
}

export interface GripMenuState {
  id: string;
  top: number;
  left: number;
  /** The menu's bottom when it opens above the grip, for want of room below. */
  bottomAbove: number;
}

export interface ImageSelection {
  blockId: string;
  imgIdx: number;
  width: number;
  height: number;
  ratio: number;
  rect: DOMRect;
}

export interface ImageMenuState {
  blockId: string;
  imgIdx: number;
  src: string;
  alt: string;
  top: number;
  left: number;
}

export interface LinkPopoverState {
  blockId: string;
  linkIdx: number;
  text: string;
  url: string;
  top: number;
  left: number;
}

export interface EditorUiState {
  draggingBlockId: string | null;
  blockDropTarget: DropTarget | null;
  openGripMenu: GripMenuState | null;
  imageSelection: ImageSelection | null;
  openLinkPopover: LinkPopoverState | null;
  openImageMenu: ImageMenuState | null;
  toastText: string | null;
  imageDropTarget: DropTarget | null;
  ctrlHeld: boolean;
}

export const initialUiState: EditorUiState = {
  draggingBlockId: null,
  blockDropTarget: null,
  openGripMenu: null,
  imageSelection: null,
  openLinkPopover: null,
  openImageMenu: null,
  toastText: null,
  imageDropTarget: null,
  ctrlHeld: false,
};

export type { BlockType };
