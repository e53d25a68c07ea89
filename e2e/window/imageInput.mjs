// Images into the real window as a user gives them: a screenshot tool owning
// the GTK clipboard and Ctrl+V through the X server (keys sent through
// WebDriver are made inside the web view and never reach the window's key
// handlers), or a file dropped on a row of the editor.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, writeFileSync } from 'node:fs';
import path from 'node:path';

const tool = (name) => (process.env.ORADEL_BUILD ? path.join(process.env.ORADEL_BUILD, name) : '');
const clipboardTool = tool('oradel_clipboard_image');
const pressKeys = tool('oradel_press_keys');

/** The first of the program and the tools that is not built, if any. */
export const missingTool = [process.env.ORADEL_BIN, clipboardTool, pressKeys].find((p) => !p || !existsSync(p));

// A 3 x 2 PNG: a stored file must keep the given image's size.
export const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAMAAAACCAIAAAASFvFNAAAAF0lEQVR4nGP4z8DAAMFcInIaRjZuAVEAM1kEwOQkmMsAAAAASUVORK5CYII=',
  'base64',
);

/** Puts PNG on the clipboard from another program, as a screenshot tool does; answers that program. */
export async function ownClipboardImage(home) {
  const shot = path.join(home.root, 'shot.png');
  writeFileSync(shot, PNG);
  const owner = spawn(clipboardTool, [shot], { env: home.env, stdio: ['ignore', 'pipe', 'pipe'] });
  await new Promise((resolve, reject) => {
    owner.stdout.on('data', (d) => String(d).includes('ready') && resolve());
    owner.once('exit', (code) => reject(new Error(`clipboard tool ended with ${code}`)));
  });
  return owner;
}

/** Ctrl+V at the end of the first block. */
export async function pasteIntoFirstBlock(driver, home) {
  await driver.execute(`const el = document.querySelector('.editor .block');
    el.focus();
    getSelection().selectAllChildren(el);
    getSelection().collapseToEnd();`);
  const pressed = spawnSync(pressKeys, [String(driver.programPid()), 'Control+v'], { env: home.env, encoding: 'utf8' });
  assert.equal(pressed.status, 0, pressed.stderr);
}

/** PNG as "dropped.png" dropped near the lower edge of the editor's second row. */
export function dropOnSecondRow(driver) {
  return driver.execute(
    `const bytes = Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0));
     const row = document.querySelectorAll('.editor__inner > .block-row')[1];
     const r = row.getBoundingClientRect();
     const dt = new DataTransfer();
     dt.items.add(new File([bytes], 'dropped.png', { type: 'image/png' }));
     const init = { dataTransfer: dt, clientX: r.left + 40, clientY: r.bottom - 2, bubbles: true, cancelable: true };
     const el = document.elementFromPoint(init.clientX, init.clientY);
     el.dispatchEvent(new DragEvent('dragover', init));
     el.dispatchEvent(new DragEvent('drop', init));`,
    [PNG.toString('base64')],
  );
}
