// The editor's key layers, in the order they are tried.
import type { KeyLayer } from './dispatcher';
import { insideTable } from './dispatcher';
import { switchBeforeEdit } from './firstEdit';

/** Capture phase, before the block element's own handler. */
export const beforeViewLayers: KeyLayer[] = [{ name: 'first edit', commands: [switchBeforeEdit] }];

/** Bubbling phase, after the block element's own handler. */
export const editorLayers: KeyLayer[] = [
  {
    name: 'tables',
    commands: [
      (_rt, e) => {
        if (!insideTable(e)) return false;
        if (e.key === 'Enter' && !e.shiftKey) e.preventDefault();
        // Only the bold and italic keys go on to the layers below.
        return !((e.ctrlKey || e.metaKey) && (e.code === 'KeyB' || e.code === 'KeyI'));
      },
    ],
  },
];
