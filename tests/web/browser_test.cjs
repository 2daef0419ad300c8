// The game in Debian's chromium as on a phone: loads, plays the onboarding's first step by
// touch, keeps its progress through a reload and a killed tab, starts offline, follows the
// screen into landscape, and explains itself where there is no WebGL2.
//
// usage: node tests/web/browser_test.cjs [PAGE_DIR]   (default build/web/bin/web)
// Writes build/web-test/phone.png, the README's picture of the page on a phone.
'use strict';

const assert = require('assert/strict');
const fs = require('fs');
const path = require('path');
const web = require('./page.cjs');

const pageDir = path.resolve(process.argv[2] || path.join(web.root, 'build/web/bin/web'));
const outDir = path.join(web.root, 'build/web-test');

const checks = [];
const check = (name, run) => checks.push({ name, run });

let server, browser, context, page;

// The onboarding's first step as a player does it: the stick dragged towards the production
// area until the character carries a few dominoes.
async function playFirstStep(tab) {
  const area = (await web.state(tab)).areas.find((a) => a.use === 'production');
  assert.ok(area, 'the level has a production area');
  // The thumb goes down in the lower part of the screen, away from the buttons.
  const anchor = { x: web.phone.width / 2, y: web.phone.height * 0.7 };
  return web.steer(tab, anchor, () => area.centre, (s) => s.carried >= 3, 30000);
}
const errors = [];

check('loads and draws at the canvas size times the pixel ratio', async () => {
  page = await web.openGame(context, server.url, errors);
  const s = await web.until(page, (s) => s.playable, 10000, 'the first level in play');
  assert.deepEqual(s.css, [web.phone.width, web.phone.height]);
  assert.deepEqual(s.canvas, [web.phone.width * web.phone.deviceScaleFactor,
                              web.phone.height * web.phone.deviceScaleFactor]);
  assert.equal(await page.isHidden('#loading'), true, 'the loading bar is gone');
  assert.equal(s.level, 0);
  assert.equal(s.onboardingStep, 0);
  assert.equal(s.carried, 0);
  // The page is the game's: it neither scrolls nor zooms.
  const style = await page.evaluate(() => [getComputedStyle(document.body).touchAction,
                                           getComputedStyle(document.getElementById('canvas')).touchAction]);
  assert.deepEqual(style, ['none', 'none']);
});

check('the stick dragged to the production area grows the stack', async () => {
  const s = await playFirstStep(page);
  assert.ok(s.carried >= 3, `carrying ${s.carried}`);
  // Let the character stand, then keep the picture for the README.
  await page.waitForTimeout(300);
  fs.mkdirSync(outDir, { recursive: true });
  await page.screenshot({ path: path.join(outDir, 'phone.png') });
});

check('progress is kept through a reload', async () => {
  const before = await web.state(page);
  await page.reload();
  await web.firstFrame(page);
  const after = await web.until(page, (s) => s.playable, 10000, 'the level in play after the reload');
  assert.deepEqual(after.save, before.save);
});

check('a second visit starts without a network', async () => {
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => !!navigator.serviceWorker.controller, null, { timeout: 10000 })
    .catch(async () => { await page.reload(); await web.firstFrame(page); });
  await context.setOffline(true);
  try {
    await page.reload();
    await web.firstFrame(page);
    const s = await web.until(page, (s) => s.playable && s.ticks > 30, 10000, 'the game running offline');
    assert.equal(s.level, 0);
  } finally {
    await context.setOffline(false);
  }
});

check('the canvas follows the screen into landscape', async () => {
  await page.setViewportSize({ width: web.phone.height, height: web.phone.width });
  const ratio = web.phone.deviceScaleFactor;
  const s = await web.until(page, (s) => s.canvas[0] === web.phone.height * ratio, 5000, 'the landscape canvas');
  assert.deepEqual(s.canvas, [web.phone.height * ratio, web.phone.width * ratio]);
  const ticks = s.ticks;
  await web.until(page, (s) => s.ticks > ticks + 10, 5000, 'the game running on');
  await page.setViewportSize({ width: web.phone.width, height: web.phone.height });
});

check('a cancelled touch lets the stick go', async () => {
  const touch = await web.finger(page);
  const anchor = { x: web.phone.width / 2, y: web.phone.height * 0.7 };
  await touch.down(anchor.x, anchor.y);
  await touch.move(anchor.x + 60, anchor.y);
  const moving = await web.state(page);
  await page.waitForTimeout(400);
  const moved = await web.state(page);
  assert.ok(moved.player[0] > moving.player[0], 'the character runs right while the finger is held');
  await touch.cancel();
  await page.waitForTimeout(300);
  const stopped = await web.state(page);
  await page.waitForTimeout(300);
  const still = await web.state(page);
  assert.ok(Math.abs(still.player[0] - stopped.player[0]) < 0.05, 'it stops once the touch is cancelled');
});

check('progress is kept through a killed tab', async () => {
  // A browser of its own, so the save starts fresh and the step is saved in this tab.
  const own = await web.phoneContext(browser);
  try {
    let tab = await web.openGame(own, server.url, errors);
    await web.until(tab, (s) => s.playable, 10000, 'the first level in play');
    await playFirstStep(tab);
    const before = await web.until(tab, (s) => s.save.onboardstep >= 1, 10000, 'the onboarding step saved');
    // Written through to IndexedDB after the frame that saved it, not when the page goes.
    await tab.waitForFunction(() => window.dominoes.syncs() > 0, null, { timeout: 5000 });
    // The renderer process dies at once: no pagehide, nothing more written.
    const crashed = new Promise((resolve) => tab.once('crash', resolve));
    const cdp = await own.newCDPSession(tab);
    cdp.send('Page.crash').catch(() => {});
    await crashed;
    tab = await web.openGame(own, server.url, errors);
    const after = await web.until(tab, (s) => s.playable, 10000, 'the level in play after the crash');
    assert.equal(after.save.onboardstep, before.save.onboardstep,
                 `saved ${JSON.stringify(before.save)}, read back ${JSON.stringify(after.save)}`);
    assert.equal(after.onboardingStep, after.save.onboardstep);
  } finally {
    await own.close();
  }
});

check('no page errors', async () => {
  assert.deepEqual(errors, []);
});

check('without WebGL2 the page says so', async () => {
  const plain = await web.launch(['--disable-webgl2']);
  try {
    const other = await (await web.phoneContext(plain)).newPage();
    await other.goto(server.url);
    await other.waitForSelector('#panel:not([hidden])', { timeout: 10000 });
    assert.match(await other.textContent('#panel'), /WebGL2/);
  } finally {
    await plain.close();
  }
});

(async () => {
  let failed = 0;
  const deadline = setTimeout(() => { console.error('browser tests: over 240 s, stopped'); process.exit(1); }, 240000);
  try {
    if (!fs.existsSync(path.join(pageDir, 'sw.js'))) throw new Error(`${pageDir}: no page; run scripts/web --build-only`);
    server = await web.serve(pageDir);
    browser = await web.launch();
    context = await web.phoneContext(browser);
    for (const c of checks) {
      const start = Date.now();
      try {
        await c.run();
        console.log(`ok    ${c.name} (${Date.now() - start} ms)`);
      } catch (e) {
        failed++;
        console.log(`FAIL  ${c.name}\n      ${String(e.stack || e).split('\n').join('\n      ')}`);
      }
    }
  } catch (e) {
    failed++;
    console.log(`FAIL  ${e.stack || e}`);
  } finally {
    if (browser) await browser.close();
    if (server) server.stop();
    clearTimeout(deadline);
  }
  console.log(failed ? `browser tests: ${failed} failed` : 'browser tests: all passed');
  process.exit(failed ? 1 : 0);
})();
