// Elements and keys over the plain WebDriver protocol, beside webdriver.mjs's Driver.

export const CTRL = '\uE009';
export const SHIFT = '\uE008';
// Typed text goes through keys: a line break is Enter.
export const ENTER = '\uE007';

// The element's reference object, as the protocol hands it out (usable as an action's origin).
export function elementRef(driver, css) {
  return driver.request('POST', `/session/${driver.session}/element`, { using: 'css selector', value: css });
}

// The element's id, for the element routes.
export async function element(driver, css) {
  return Object.values(await elementRef(driver, css))[0];
}

export async function chord(driver, ...keys) {
  const actions = [...keys.map((value) => ({ type: 'keyDown', value })), ...[...keys].reverse().map((value) => ({ type: 'keyUp', value }))];
  await driver.request('POST', `/session/${driver.session}/actions`, { actions: [{ type: 'key', id: 'keyboard', actions }] });
  await driver.request('DELETE', `/session/${driver.session}/actions`);
}

/** The text each block element of the editor shows, in order. */
export const shownBlocks = (driver) => driver.execute(`return [...document.querySelectorAll('.editor .block')].map((b) => b.textContent)`);

export const text = (driver, css) => driver.execute('return document.querySelector(arguments[0])?.textContent ?? null', [css]);


// A double press of the primary button on the element's centre.
export async function doublePress(driver, css) {
  const origin = await elementRef(driver, css);
  const press = [{ type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }];
  await driver.request('POST', `/session/${driver.session}/actions`, {
    actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' },
      actions: [{ type: 'pointerMove', origin, x: 0, y: 0 }, ...press, ...press] }],
  });
  await driver.request('DELETE', `/session/${driver.session}/actions`);
}

// A click on the first element matching css whose trimmed text is `label`.
export async function clickText(driver, css, label) {
  await driver.execute(
    `const [css, label] = arguments;
     const el = [...document.querySelectorAll(css)].find((e) => e.textContent.trim() === label);
     if (!el) throw new Error('no ' + css + ' ' + label);
     el.setAttribute('data-test-click', '1');`,
    [css, label],
  );
  await driver.click('[data-test-click="1"]');
  await driver.execute(`document.querySelector('[data-test-click]')?.removeAttribute('data-test-click')`);
}

/** `clicks` presses of the left button at the viewport point {x, y}. */
export async function clickAt(driver, { x, y }, clicks = 1) {
  const press = [{ type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }];
  await driver.request('POST', `/session/${driver.session}/actions`, {
    actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: [
      { type: 'pointerMove', x, y, origin: 'viewport' }, ...Array.from({ length: clicks }, () => press).flat(),
    ] }],
  });
  await driver.request('DELETE', `/session/${driver.session}/actions`);
}
