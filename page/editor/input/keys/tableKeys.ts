// Keys inside a table: a cell is one line of the file, so Enter never breaks it
// (Shift+Enter neither); only bold and italic go on to the editor's commands.
import type { KeyCommand } from './dispatcher';
import { insideTable } from './dispatcher';

export const tableKeys: KeyCommand = (_rt, e) => {
  if (!insideTable(e)) return false;
  if (e.key === 'Enter') e.preventDefault();
  return !((e.ctrlKey || e.metaKey) && !e.shiftKey && !e.altKey && (e.code === 'KeyB' || e.code === 'KeyI'));
};
