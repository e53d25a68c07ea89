// The editor's key layers, in the order they are tried.
import type { KeyLayer } from './dispatcher';
import { deleteOnFaceKey, switchBeforeEdit } from './firstEdit';
import { isComposing } from '../composition';
import { tableKeys } from './tableKeys';
import { boldKey, italicKey } from './formatting';
import { backspaceKey, enterKey, listArrowKey, tabKey } from './blockKeys';
import { documentEdgeKey } from './documentEdges';
import { crossSelectionKey } from '../../selection/keySelection';
import { typeOverAcross } from '../typeOverAcross';

/** Capture phase, before the block element's own handler. */
export const beforeViewLayers: KeyLayer[] = [
  { name: 'typing over a selection across blocks', commands: [typeOverAcross] },
  { name: 'first edit', commands: [deleteOnFaceKey, switchBeforeEdit] },
];

/** Bubbling phase, after the block element's own handler. */
export const editorLayers: KeyLayer[] = [
  // While an input method composes, its keys are its own.
  { name: 'composition', commands: [(_rt, e) => isComposing(e)] },
  { name: 'tables', commands: [tableKeys] },
  { name: 'formatting', commands: [boldKey, italicKey] },
  { name: 'selection across blocks', commands: [crossSelectionKey] },
  { name: 'blocks', commands: [tabKey, listArrowKey, backspaceKey, enterKey] },
  { name: 'document edges', commands: [documentEdgeKey] },
];
