// Test harness: the selection popup on its own, anchored at a point, for browser tests.
import { createRoot } from 'react-dom/client';
import { I18nProvider } from '../../i18n';
import { SelectionPopup } from '../SelectionPopup';

export function mountSelectionPopup(root: HTMLElement, x: number, y: number, below = y): void {
  createRoot(root).render(
    <I18nProvider>
      <SelectionPopup x={x} y={y} below={below} onPick={() => {}} />
    </I18nProvider>,
  );
}
