// What the browser tests and the measurements share: Debian's chromium through
// playwright-core (installed by scripts/setup-web into build/web-tools), the page served by
// tools/web/serve.py, a phone-sized touch viewport, fingers through CDP, and the game's
// read-only state hook (window.dominoes.state()).
'use strict';

const { spawn } = require('child_process');
const path = require('path');

const root = path.resolve(__dirname, '../..');
const { chromium } = require(path.join(root, 'build/web-tools/node_modules/playwright-core'));

// A phone in portrait: CSS pixels and device pixel ratio.
const phone = { width: 390, height: 844, deviceScaleFactor: 2 };

// Serves DIR on a free port of 127.0.0.1; resolves to { url, stop }.
function serve(dir) {
  return new Promise((resolve, reject) => {
    const server = spawn('/usr/bin/python3', [path.join(root, 'tools/web/serve.py'), dir, '--port', '0'],
                         { env: { ...process.env, DOMINOES_SERVE_QUIET: '1' }, stdio: ['ignore', 'pipe', 'inherit'] });
    server.on('error', reject);
    server.on('exit', (code) => reject(new Error(`serve.py ended (${code})`)));
    server.stdout.on('data', (chunk) => {
      const m = /at (http:\/\/\S+)/.exec(String(chunk));
      if (m) resolve({ url: m[1], stop: () => { server.removeAllListeners('exit'); server.kill(); } });
    });
  });
}

// Debian's chromium, from CHROMIUM or PATH; its software GL (SwiftShader) draws WebGL2
// on machines without a GPU.
function launch(extraArgs = []) {
  return chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-sandbox', ...extraArgs],
  });
}

// `more`: further context options, such as the browser's locale.
function phoneContext(browser, more = {}) {
  return browser.newContext({
    viewport: { width: phone.width, height: phone.height },
    deviceScaleFactor: phone.deviceScaleFactor,
    hasTouch: true,
    isMobile: true,
    ...more,
  });
}

// Opens the page and waits for the game's first drawn frame; page errors are collected.
async function openGame(context, url, errors) {
  const page = await context.newPage();
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  await page.goto(url);
  await firstFrame(page);
  return page;
}

function firstFrame(page) {
  return page.waitForFunction(() => window.dominoesFirstFrameMs !== undefined, null, { timeout: 30000 });
}

const state = (page, resetTimings = false) => page.evaluate((r) => window.dominoes.state(r), resetTimings);

// Waits until `test(state)` holds, reading the state every 50 ms.
async function until(page, test, timeoutMs, what) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const s = await state(page);
    if (test(s)) return s;
    if (Date.now() > end) throw new Error(`${what}: not within ${timeoutMs} ms; state ${JSON.stringify(s)}`);
    await page.waitForTimeout(50);
  }
}

// One finger through CDP's Input.dispatchTouchEvent, in CSS pixels from the top-left.
async function finger(page) {
  const cdp = await page.context().newCDPSession(page);
  const send = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  return {
    down: (x, y) => send('touchStart', [{ x, y, id: 1 }]),
    move: (x, y) => send('touchMove', [{ x, y, id: 1 }]),
    up: () => send('touchEnd', []),
    tap: async (x, y) => { await send('touchStart', [{ x, y, id: 1 }]); await page.waitForTimeout(80); await send('touchEnd', []); },
    cancel: () => send('touchCancel', []),
    cdp,
  };
}

// Steers the character by dragging a stick until `done(state)`: the finger goes down at
// `anchor` and is held, each read, towards `target(state)` on the ground (x right, z up the
// screen), as a thumb would.
async function steer(page, anchor, target, done, timeoutMs) {
  const touch = await finger(page);
  await touch.down(anchor.x, anchor.y);
  try {
    const end = Date.now() + timeoutMs;
    // A camera swing switches the player off and ends the touch; play resumes only with a new
    // one, so a thumb that sees the character stand still puts itself down again.
    let stood = null, since = Date.now();
    for (;;) {
      const s = await state(page);
      if (done(s)) return s;
      if (Date.now() > end) throw new Error(`steering: not there within ${timeoutMs} ms; state ${JSON.stringify(s)}`);
      if (!stood || Math.hypot(s.player[0] - stood[0], s.player[1] - stood[1]) > 1e-3) {
        stood = s.player;
        since = Date.now();
      } else if (s.playing && Date.now() - since > 1000) {
        await touch.up();
        await page.waitForTimeout(50);
        await touch.down(anchor.x, anchor.y);
        since = Date.now();
      }
      const [tx, tz] = target(s);
      const dx = tx - s.player[0], dz = tz - s.player[1];
      const length = Math.hypot(dx, dz) || 1;
      const reach = 50;
      await touch.move(anchor.x + reach * dx / length, anchor.y - reach * dz / length);
      await page.waitForTimeout(50);
    }
  } finally {
    await touch.up();
  }
}

module.exports = { root, phone, serve, launch, phoneContext, openGame, firstFrame, state, until, finger, steer };
