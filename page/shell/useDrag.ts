// A mouse drag that runs from a press on a resizer to a release anywhere.
import { useEffect, useRef, useState, type MouseEvent as ReactMouseEvent } from 'react';

export function useDrag(cursor: 'col-resize' | 'row-resize', onMove: (e: MouseEvent) => void) {
  const [active, setActive] = useState(false);
  const move = useRef(onMove);
  useEffect(() => {
    move.current = onMove;
  });

  useEffect(() => {
    if (!active) return;
    const body = document.body.style;
    body.cursor = cursor;
    body.userSelect = 'none';
    const onMouseMove = (e: MouseEvent) => move.current(e);
    const onMouseUp = () => setActive(false);
    document.addEventListener('mousemove', onMouseMove);
    document.addEventListener('mouseup', onMouseUp);
    return () => {
      body.cursor = '';
      body.userSelect = '';
      document.removeEventListener('mousemove', onMouseMove);
      document.removeEventListener('mouseup', onMouseUp);
    };
  }, [active, cursor]);

  const start = (e: ReactMouseEvent) => {
    e.preventDefault();
    setActive(true);
  };
  return { active, start };
}
