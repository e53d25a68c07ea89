// The texts this part types into the terminal: quoted selections and prompts.
import type { Translator } from '../i18n';

export type PromptKind = 'raw' | 'explain' | 'rephrase';

export const QUOTE_PREFIX = '> ';

function lastSegment(path: string): string {
  const last = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  return path.slice(last + 1);
}

export function docFileName(path: string | null): string | null {
  if (!path) return null;
  return lastSegment(path) || null;
}

export function quoteSelection(text: string): string {
  return QUOTE_PREFIX + text.split('\n').join('\n' + QUOTE_PREFIX) + '\n\n';
}

export interface PromptSource {
  path: string | null;
  blockType: string;
  text: string;
}

export function buildPrompt(kind: PromptKind | string, source: PromptSource | null, t: Translator): string {
  if (!source) return '';
  const name = docFileName(source.path);
  const label = name !== null ? t('prompt.fromFile', { name }) : t('prompt.selection');
  const head = `${QUOTE_PREFIX}${label} (${t('prompt.blockWord')} ${source.blockType}):\n` + quoteSelection(source.text);
  if (kind === 'explain') return head + t('prompt.explain');
  if (kind === 'rephrase') return head + t('prompt.rephrase');
  return head;
}

const LABEL_UNITS = 32;
const TOOLTIP_UNITS = 300;

export function selectionButtonLabel(text: string): string {
  const head = text.slice(0, LABEL_UNITS).replace(/\s+/g, ' ');
  return text.length > LABEL_UNITS ? head + '…' : head;
}

export function selectionButtonTooltip(text: string): string {
  return text.slice(0, TOOLTIP_UNITS);
}

// The folder of the document: the path without its last segment, when a
// segment follows the last separator; the path itself otherwise.
export function workspaceFolderOf(path: string | null, folder: string | null): string | null {
  if (path) {
    const last = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
    if (last >= 0 && last < path.length - 1) return path.slice(0, last);
    return path;
  }
  return folder ?? null;
}
