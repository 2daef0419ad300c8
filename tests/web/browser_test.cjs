// The game in Debian's chromium as on a phone: loads, plays the onboarding's first step by
// touch, keeps its progress through a reload and a killed tab, starts offline, follows the
// screen into landscape and around a notch, and explains itself where there is no WebGL2.
//
// usage: node tests/web/browser_test.cjs [PAGE_DIR]   (default build/web/bin/web)
// Writes build/web-test/phone.png, the README's picture of the page on a phone.
'use strict';

const assert = require('assert/strict');
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const web = require('./page.cjs');

const pageDir = path.resolve(process.argv[2] || path.join(web.root, 'build/web/bin/web'));
const outDir = path.join(web.root, 'build/web-test');

const checks = [];
const check = (name, run) => checks.push({ name, run });

let server, browser, context, page;
// The page is served from a copy, which a test rebuilds.
let served;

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

// Once on a 2-core machine a reload right after the new worker took over never committed, and
// the tab answered nothing after it. What a player does then, closing the tab and opening the
// game again, is what the test does; the line says it happened.
async function reloadOrReopen() {
  try {
    await page.reload({ waitUntil: 'commit', timeout: 30000 });
    await web.firstFrame(page);
  } catch (e) {
    console.log(`note  the reload did not commit (${String(e).split('\n')[0]}); opening the game in a new tab`);
    page = await freshTab();
  }
}

// A new tab in the shared context, the stuck one closed without waiting on it.
async function freshTab() {
  const stuck = page;
  stuck.close({ runBeforeUnload: false }).catch(() => {});
  return web.openGame(context, server.url, errors);
}

check('loads and draws at the canvas size times the pixel ratio', async () => {
  page = await web.openGame(context, server.url, errors);
  const s = await web.until(page, (s) => s.playable, 10000, 'the first level in play');
  assert.deepEqual(s.css, [web.phone.width, web.phone.height]);
  assert.deepEqual(s.canvas, [web.phone.width * web.phone.deviceScaleFactor,
                              web.phone.height * web.phone.deviceScaleFactor]);
  assert.equal(await page.isHidden('#loading'), true, 'the loading bar is gone');
  assert.equal(await page.getAttribute('#loading', 'aria-valuenow'), '100', 'the bar had filled');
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
  // Each pick sounds and asks for a light haptic; the first touch let the sound start.
  const feel = await page.evaluate(() => ({
    audio: window.dominoes.audio.context && window.dominoes.audio.context.state,
    played: window.dominoes.audio.played,
    vibrations: window.dominoes.audio.vibrations,
  }));
  assert.equal(feel.audio, 'running');
  assert.ok(feel.played >= 3 && feel.vibrations >= 3, JSON.stringify(feel));
  // Let the character stand, then keep the picture for the README.
  await page.waitForTimeout(300);
  fs.mkdirSync(outDir, { recursive: true });
  await page.screenshot({ path: path.join(outDir, 'phone.png') });
});

check('a cancelled touch lets the stick go', async () => {
  const touch = await web.finger(page);
  const anchor = { x: web.phone.width / 2, y: web.phone.height * 0.7 };
  // The game holds the character a moment when the onboarding moves on; a touch that
  // begins then is not a stick.
  await web.until(page, (s) => s.onboardingStep >= 1, 10000, 'the onboarding moved on');
  let free = 0;
  const from = (await web.until(page, (s) => (free = s.playing ? free + 1 : 0) >= 5, 10000,
                                'the character free to run')).player;
  // Away from the pile it stands at: its dominoes would stop a run across them.
  const pile = (await web.state(page)).areas.find((a) => a.use === 'production').centre;
  const away = [from[0] - pile[0], from[1] - pile[1]];
  const length = Math.hypot(away[0], away[1]);
  const [ax, az] = length > 0.05 ? [away[0] / length, away[1] / length] : [0, 1];
  await touch.down(anchor.x, anchor.y);
  await touch.move(anchor.x + 60 * ax, anchor.y - 60 * az);
  await web.until(page, (s) => Math.hypot(s.player[0] - from[0], s.player[1] - from[1]) > 0.3, 5000,
                  'running away from the pile while the finger is held');
  await touch.cancel();
  // Standing still: two looks a few ticks apart find it where it was.
  let last = (await web.state(page)).player;
  await web.until(page, (s) => {
    const still = Math.abs(s.player[0] - last[0]) < 0.01 && Math.abs(s.player[1] - last[1]) < 0.01;
    last = s.player;
    return still;
  }, 3000, 'standing once the touch is cancelled');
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

check('a new build replaces the kept one', async () => {
  // A build with a changed page: its worker is a new one, which takes over and drops the
  // files of the build before.
  const sources = fs.mkdtempSync(path.join(os.tmpdir(), 'dominoes-page-'));
  for (const f of fs.readdirSync(path.join(web.root, 'web'))) fs.copyFileSync(path.join(web.root, 'web', f), path.join(sources, f));
  fs.appendFileSync(path.join(sources, 'page.css'), '/* the next build */\n');
  execFileSync('/usr/bin/python3', [path.join(web.root, 'tools/web/make_page.py'), sources, served]);
  fs.rmSync(sources, { recursive: true });
  const cacheNames = () => page.evaluate(() => caches.keys());
  const old = await cacheNames();
  // The game's first frame is what counts: a page's "load" event also waits on everything the
  // workers are still fetching, which on a busy machine ran past its 30 s.
  await reloadOrReopen();
  // The next reload waits for the new worker to have finished taking over, not only for the old
  // cache to be gone: a navigation that starts while the worker is still activating is held.
  await page.waitForFunction((before) => caches.keys().then((k) => k.length === 1 && k[0] !== before)
                               .then((one) => one && navigator.serviceWorker.getRegistration())
                               .then((r) => !!r && !r.installing && !r.waiting && r.active.state === 'activated'),
                             old[0], { timeout: 15000 });
  await reloadOrReopen();
  await page.waitForFunction(() => fetch('page.css').then((r) => r.text()).then((t) => /the next build/.test(t)),
                             null, { timeout: 10000, polling: 200 });
  // Read once the workers have settled: on a busy machine a read right after the page showed the
  // new build has found a second cache; the names say which when it stays.
  await page.waitForFunction((before) => caches.keys().then((k) => k.length === 1 && k[0] !== before),
                             old[0], { timeout: 15000 }).catch(() => {});
  const kept = await cacheNames();
  assert.equal(kept.length, 1, `caches kept: ${JSON.stringify(kept)}, the build before: ${old[0]}`);
});

check('the canvas follows the screen into landscape', async () => {
  await page.setViewportSize({ width: web.phone.height, height: web.phone.width });
  const ratio = web.phone.deviceScaleFactor;
  const s = await web.until(page, (s) => s.canvas[0] === web.phone.height * ratio, 5000, 'the landscape canvas');
  assert.deepEqual(s.canvas, [web.phone.height * ratio, web.phone.width * ratio]);
  const ticks = s.ticks;
  await web.until(page, (s) => s.ticks > ticks + 10, 5000, 'the game running on');
  await web.until(page, (s) => s.playable, 10000, 'a level in play');
  await page.waitForTimeout(300);
  await page.screenshot({ path: path.join(outDir, 'phone-landscape.png') });
  await page.setViewportSize({ width: web.phone.width, height: web.phone.height });
});

check('the game is handed the safe area of a notched phone', async () => {
  const cdp = await page.context().newCDPSession(page);
  const notch = { top: 47, bottom: 34, left: 0, right: 0 };
  await cdp.send('Emulation.setSafeAreaInsetsOverride', {
    insets: { ...notch, topMax: notch.top, bottomMax: notch.bottom, leftMax: 0, rightMax: 0 },
  });
  const ratio = web.phone.deviceScaleFactor;
  const want = [notch.left, notch.right, notch.top, notch.bottom].map((v) => v * ratio);
  await web.until(page, (s) => s.playable && JSON.stringify(s.safeInsets) === JSON.stringify(want),
                  10000, 'the insets in the level');
  await page.waitForTimeout(300);
  await page.screenshot({ path: path.join(outDir, 'phone-notch.png') });
  await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: {} });
  await web.until(page, (s) => s.safeInsets.every((v) => v === 0), 5000, 'the insets gone again');
});

check('progress is kept through a killed tab', async () => {
  // A browser of its own, so the save starts fresh and the step is saved in this tab.
  const own = await web.phoneContext(browser);
  try {
    let tab = await web.openGame(own, server.url, errors);
    await web.until(tab, (s) => s.playable, 10000, 'the first level in play');
    await playFirstStep(tab);
    const before = await web.until(tab, (s) => s.save.onboardstep >= 1, 10000, 'the onboarding step saved');
    // Written through to IndexedDB after the frame that saved it, not when the page goes: the
    // write asked for then is the last one.
    await tab.waitForFunction(() => window.dominoes.syncs() > 0 && window.dominoes.synced(), null,
                              { timeout: 5000 });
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

check('a damaged save is set aside with one message', async () => {
  const own = await web.phoneContext(browser);
  try {
    let tab = await web.openGame(own, server.url, []);
    // What a half-written or foreign file would look like to the store.
    await tab.evaluate(() => new Promise((resolve) => {
      Module.FS.writeFile('/data/save.db', 'not a save at all, but long enough to be read as one');
      Module.FS.syncfs(false, resolve);
    }));
    await tab.close();
    tab = await web.openGame(own, server.url, []);
    const s = await web.until(tab, (s) => s.playable, 10000, 'the level in play');
    assert.equal(s.level, 0);
    assert.equal(s.messages.length, 1, JSON.stringify(s.messages));
    await tab.waitForSelector('#notice:not([hidden])', { timeout: 5000 });
    assert.match(await tab.textContent('#notice-text'), /damaged/);
    const files = await tab.evaluate(() => Module.FS.readdir('/data'));
    assert.ok(files.some((f) => f.startsWith('save.db.corrupt-')), files.join(' '));
  } finally {
    await own.close();
  }
});

check('a Japanese browser plays in Japanese, and the pause and the haptics setting hold', async () => {
  const japanese = await web.phoneContext(browser, { locale: 'ja-JP' });
  try {
    const tab = await web.openGame(japanese, server.url, errors);
    let s = await web.until(tab, (s) => s.playable && s.buttons.pause, 10000, 'the first level in play');
    assert.equal(s.settings.language, 'ja');
    // The page's own words around the game too.
    assert.equal(await tab.evaluate(() => document.documentElement.lang), 'ja');
    assert.equal(await tab.getAttribute('#loading', 'aria-label'), '読み込み中');
    assert.equal(await tab.evaluate(() => Module.dominoesSay('page.save.unread', 'x')),
                 '保存された進行状況を読み込めませんでした（x）。');
    const touch = await web.finger(tab);
    await touch.tap(...s.buttons.pause);
    s = await web.until(tab, (s) => s.settings.paused && s.buttons.haptics, 5000, 'the panel open');
    const still = s.player;
    await touch.tap(...s.buttons.haptics);
    s = await web.until(tab, (s) => s.save.haptics === 0, 5000, 'haptics switched off and saved');
    assert.deepEqual(s.player, still);
    await touch.tap(...s.buttons.resume);
    await web.until(tab, (s) => !s.settings.paused, 5000, 'the panel closed');
    await playFirstStep(tab);
    const feel = await tab.evaluate(() => ({
      played: window.dominoes.audio.played, vibrations: window.dominoes.audio.vibrations,
    }));
    assert.ok(feel.played >= 3, JSON.stringify(feel));
    assert.equal(feel.vibrations, 0, 'the picks asked for haptics, which are off');
  } finally {
    await japanese.close();
  }
});

check('no page errors', async () => {
  assert.deepEqual(errors, []);
});

check('without WebGL2 the page says so, in the browser\'s language', async () => {
  const plain = await web.launch(['--disable-webgl2']);
  try {
    for (const [locale, words] of [['en-US', /cannot run the game/], ['de-DE', /kann das Spiel nicht/]]) {
      const other = await (await web.phoneContext(plain, { locale })).newPage();
      await other.goto(server.url);
      await other.waitForSelector('#panel:not([hidden])', { timeout: 10000 });
      const text = await other.textContent('#panel');
      assert.match(text, /WebGL2/, locale);
      assert.match(text, words, locale);
      assert.equal(await other.evaluate(() => document.documentElement.lang), locale.slice(0, 2));
    }
  } finally {
    await plain.close();
  }
});

(async () => {
  let failed = 0;
  // About 100 s on 15 cores; a machine with 2 runs the suite several times slower.
  // Each check's own limit; the slowest takes about 15 s here.
  const checkMs = 120000;
  const deadline = setTimeout(() => { console.error('browser tests: over 600 s, stopped'); process.exit(1); }, 600000);
  try {
    if (!fs.existsSync(path.join(pageDir, 'sw.js'))) throw new Error(`${pageDir}: no page; run scripts/web --build-only`);
    served = fs.mkdtempSync(path.join(os.tmpdir(), 'dominoes-web-'));
    fs.cpSync(pageDir, served, { recursive: true });
    server = await web.serve(served);
    browser = await web.launch();
    context = await web.phoneContext(browser);
    for (const c of checks) {
      const start = Date.now();
      let timer;
      try {
        await Promise.race([c.run(), new Promise((_, reject) => {
          timer = setTimeout(() => reject(new Error(`not done within ${checkMs / 1000} s`)), checkMs);
        })]);
        console.log(`ok    ${c.name} (${Date.now() - start} ms)`);
      } catch (e) {
        failed++;
        console.log(`FAIL  ${c.name}\n      ${String(e.stack || e).split('\n').join('\n      ')}`);
        // The checks after it get a tab that answers, so one stuck tab fails one check.
        if (page) page = await freshTab().catch(() => page);
      } finally {
        clearTimeout(timer);
      }
    }
  } catch (e) {
    failed++;
    console.log(`FAIL  ${e.stack || e}`);
  } finally {
    if (browser) await browser.close();
    if (server) server.stop();
    if (served) fs.rmSync(served, { recursive: true, force: true });
    clearTimeout(deadline);
  }
  console.log(failed ? `browser tests: ${failed} failed` : 'browser tests: all passed');
  process.exit(failed ? 1 : 0);
})();
