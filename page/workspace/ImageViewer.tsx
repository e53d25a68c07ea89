// One image file with its zoom: 10% to 800% in steps of 10%, 1:1 and Fit.
import { useState } from 'react';
import { assetUrl } from '../host/core';
import { useT } from '../i18n';
import { displayName } from '../shared/paths';
import './workspace.css';
import { shownName } from '../shared/shownName';

// Whole tenths, so repeated steps land on 0.7 and not 0.7000000000000001.
const step = (zoom: number, by: number) => Math.round((zoom + by) * 10) / 10;

export function ImageViewer({ path }: { path: string }) {
  const t = useT();
  const [zoom, setZoom] = useState(1);
  const fitted = zoom === 0;
  const name = shownName(displayName(path));
  return (
    <div className="image-viewer">
      <div className="image-viewer__toolbar">
        <span className="image-viewer__title" dir="auto">
          {name}
        </span>
        <div className="image-viewer__controls">
          <button type="button" title={t('imageViewer.zoomOut')} onClick={() => setZoom((z) => Math.max(0.1, step(z, -0.1)))}>
            −
          </button>
          <span className="image-viewer__zoom">{Math.round(zoom * 100)}%</span>
          <button type="button" title={t('imageViewer.zoomIn')} onClick={() => setZoom((z) => Math.min(8, step(z, 0.1)))}>
            +
          </button>
          <button type="button" title={t('imageViewer.reset')} onClick={() => setZoom(1)}>
            1:1
          </button>
          <button type="button" title={t('imageViewer.fitWidth')} onClick={() => setZoom(0)}>
            Fit
          </button>
        </div>
      </div>
      <div className="image-viewer__canvas">
        <img
          src={assetUrl(path)}
          alt={name}
          style={
            fitted
              ? { maxWidth: '100%', maxHeight: '100%', width: 'auto', height: 'auto' }
              : { width: `${zoom * 100}%`, maxWidth: 'none', height: 'auto' }
          }
        />
      </div>
    </div>
  );
}
