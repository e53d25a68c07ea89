// Fills the editor's overlay slots with the image overlay, the image menu and the link popover.
import { createElement } from 'react';
import { overlaySlots, type ImageMenuProps } from '../overlays/slots';
import { ImageMenuView } from './ImageMenu';
import { ImageOverlay } from './ImageOverlay';
import { imageMenuActions } from './imageMenuActions';
import { LinkEditPopover } from './LinkEditPopover';

function ImageMenu({ state, rt, onClose }: ImageMenuProps) {
  return createElement(ImageMenuView, { state, ...imageMenuActions(rt, state, onClose) });
}

overlaySlots.ImageOverlay = ImageOverlay;
overlaySlots.ImageMenu = ImageMenu;
overlaySlots.LinkPopover = LinkEditPopover;
