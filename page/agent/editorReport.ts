// The editor state as the endpoint stores it: the document (its block list and
// reading, written as markdown where the endpoint needs the whole text), the selection
// with its lines in that markdown, and the workspace folder.
import type { DocumentContent } from '../editor/markdown/documentEdit';
import type { Block } from '../editor/model/block';
import type { EditorStateReport } from '../host/commands';
import type { DocumentSource } from '../editor/markdown/documentSource';
import { linesOfBlocks, selectionLines } from './editorLines';
import { workspaceFolderOf } from './prompt';
import type { AgentSelection } from './selectionListeners';

export type EditorState = Omit<EditorStateReport, 'markdown'> & { document: DocumentContent };

export function editorReport(
  blocks: Block[],
  path: string | null,
  folder: string | null,
  selection: AgentSelection | null,
  /** The reading the blocks grew from: untouched blocks are the file's own lines. */
  source: DocumentSource | null = null,
): EditorState {
  const doc = { blocks, source };
  const report: EditorState = { document: doc };
  if (path !== null) report.filePath = path;
  if (selection) {
    report.selectionText = selection.text;
    report.selectionBlockType = selection.blockType;
    const ids = [selection.start?.blockId, selection.end?.blockId].filter((id): id is string => id !== undefined);
    const map = linesOfBlocks(doc, ids);
    const lines = selectionLines(map, selection.start, selection.end);
    if (lines) {
      report.selectionStartLine = lines.start;
      report.selectionEndLine = lines.end;
      report.selectionLineCount = lines.count;
    }
  }
  const workspace = workspaceFolderOf(path, folder);
  if (workspace !== null) report.workspaceFolder = workspace;
  return report;
}
