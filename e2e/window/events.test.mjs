// Events from native threads reach the real page in order and in batches
// (through the window harness, which has a command that emits them), and
// command arguments reach the native side exactly (its echo command).
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { Driver, isolatedEnv } from './webdriver.mjs';

const harness = process.env.ORADEL_BUILD && path.join(process.env.ORADEL_BUILD, 'oradel_window_harness');

describe('events into the real page', { skip: !harness || !existsSync(harness) ? 'no window harness built' : false }, () => {
  let home;
  let driver;

  before(async () => {
    home = isolatedEnv();
    driver = await Driver.start(home.env);
    await driver.newSession(harness, ['--automation']);
    await driver.waitFor(async () => (await driver.title()) === 'Oradel', 'the page title');
  });

  after(async () => {
    await driver?.stop();
    home?.cleanup();
  });

  // `emitted`: the harness's emit arguments besides the event; `count`: the events to wait for.
  const emitAndCollect = (event, emitted, count, listen = true) =>
    driver.executeAsync(
      `const [event, emitted, count, listen, done] = arguments;
       const bridge = window.__ORADEL__;
       const got = [];
       let batches = 0, inBatch = false;
       const id = bridge.addListener(event, (e) => {
         if (!inBatch) { batches++; inBatch = true; queueMicrotask(() => (inBatch = false)); }
         got.push(e.payload);
       });
       const subscribed = listen
         ? bridge.invoke('plugin:event|listen', { event, target: { kind: 'Any' }, handler: id })
         : Promise.resolve();
       subscribed
         .then(() => bridge.invoke('emit', { event, ...emitted }))
         // All of a burst, or for events nobody listens to, a pause that would show any.
         .then(() => new Promise((r) => {
           const end = Date.now() + (listen ? 20000 : 300);
           const check = () => ((listen && got.length >= count) || Date.now() > end ? r() : setTimeout(check, 20));
           check();
         }))
         .then(() => done({ got, batches }), (e) => done({ error: String(e) }));`,
      [event, emitted, count, listen],
    );

  it('delivers a burst from a worker thread completely, in order, in few scripts', async () => {
    const { got, batches, error } = await emitAndCollect('pty:data', { payload: 'x', count: 5000 }, 5000);
    assert.equal(error, undefined);
    assert.equal(got.length, 5000);
    got.forEach((p, i) => assert.deepEqual(p, ['x', i]));
    assert.ok(batches < 500, `${batches} deliveries for 5000 events`);
  });

  it('passes payloads through the JSON encoder untouched', async () => {
    const hostile = '"]);window.__pwned=1;//\u2028</script>\\';
    const { got } = await emitAndCollect('open-file', { payload: hostile }, 1);
    assert.deepEqual(got, [hostile]);
    assert.equal(await driver.execute('return window.__pwned'), null);
  });

  it('hands large texts over whole, in their place among small events', async () => {
    const large = (text) => text.repeat(Math.ceil(70000 / text.length));
    const each = [large('"]);\u2028</script>\\ \u00e9\u20ac\u{1F600}\n'), 'small', null, large('b'), { n: 1 }, large('\x1b[0mc\r\n')];
    const { got, error } = await emitAndCollect('pty:data', { each }, each.length);
    assert.equal(error, undefined);
    assert.deepEqual(got, each);
  });

  it('hands command arguments to the native side exactly, a large one too', async () => {
    const large = 'lorem \u00e9 ipsum \u{1F600} dolor\n'.repeat(40000);
    const cases = [{ text: '\u00e9\u20ac\u{1F600}\u2028' }, { text: 'a\u0000b', n: [1, null] }, { text: large }, {}];
    for (const args of cases) {
      const answer = await driver.executeAsync(
        `const [args, done] = arguments;
         window.__ORADEL__.invoke('echo', args).then((value) => done({ value }), (error) => done({ error }));`,
        [args],
      );
      assert.deepEqual(answer, { value: args }, JSON.stringify(args).slice(0, 60));
    }
  });

  it('sends nothing for events the page does not listen to', async () => {
    const { got } = await emitAndCollect('pty:exit', { payload: null, count: 3 }, 3, false);
    assert.deepEqual(got, []);
  });
});
