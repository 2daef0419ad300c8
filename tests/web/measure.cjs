// Measures the browser version in headless chromium on this machine and prints the numbers:
// the bundle's gzipped size, the time from navigation to the first drawn frame, and the
// game's CPU time a frame (ticks and drawing calls, not the GPU's work) while a level's
// chain reaction runs, the bot playing it.
//
// usage: node tests/web/measure.cjs [--save SAVE.db] [PAGE_DIR]
//   SAVE.db  a desktop save to start from (to measure a later level), put into the page's
//            data folder first
'use strict';

const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const web = require('./page.cjs');

const args = process.argv.slice(2);
let savePath = null;
if (args[0] === '--save') {
  savePath = args[1];
  args.splice(0, 2);
}
const pageDir = path.resolve(args[0] || path.join(web.root, 'build/web/bin/web'));

const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.round(p * (sorted.length - 1)))];
};

(async () => {
  let total = 0;
  for (const name of ['dominoes.wasm', 'dominoes.js', 'dominoes.data']) {
    const gz = zlib.gzipSync(fs.readFileSync(path.join(pageDir, name)), { level: 9 }).length;
    console.log(`${name}: ${fs.statSync(path.join(pageDir, name)).size} bytes, gzipped ${gz}`);
    total += gz;
  }
  console.log(`bundle gzipped: ${(total / 1e6).toFixed(3)} MB`);

  const server = await web.serve(pageDir);
  const browser = await web.launch();
  try {
    // Navigation to the first drawn frame, on fresh visits (no cache, no service worker).
    const firsts = [];
    for (let i = 0; i < 5; ++i) {
      const context = await web.phoneContext(browser);
      const page = await web.openGame(context, server.url, []);
      firsts.push(await page.evaluate(() => window.dominoesFirstFrameMs));
      await context.close();
    }
    console.log(`navigation to first frame ms: ${firsts.map((v) => v.toFixed(0)).join(' ')}; ` +
                `median ${percentile(firsts, 0.5).toFixed(0)}`);

    const context = await web.phoneContext(browser);
    let page = await web.openGame(context, server.url, []);
    if (savePath) {
      const bytes = [...fs.readFileSync(savePath)];
      await page.evaluate((b) => new Promise((resolve) => {
        Module.FS.writeFile('/data/save.db', new Uint8Array(b));
        Module.FS.syncfs(false, resolve);
      }), bytes);
      await page.close();
      page = await context.newPage();
    }
    await page.goto(server.url + '?bot');
    await web.firstFrame(page);
    const start = await web.until(page, (s) => s.playable, 20000, 'a level in play');
    console.log(`level ${start.level}: ${start.slots} slots, ${start.standing} dominoes standing`);
    await web.until(page, (s) => s.falling > 0, 600000, 'the chain reaction');
    await web.state(page, true);
    const end = await web.until(page, (s) => s.falling === 0, 600000, 'the chain reaction over');
    const show = (t) => `p50 ${t.p50.toFixed(2)} p95 ${t.p95.toFixed(2)} p99 ${t.p99.toFixed(2)}`;
    console.log(`chain reaction: ${end.tickMs.count} ticks, cpu ms a tick ${show(end.tickMs)}; ` +
                `${end.drawMs.count} frames, drawing calls ms a frame ${show(end.drawMs)}`);
  } finally {
    await browser.close();
    server.stop();
  }
})().catch((e) => { console.error(e); process.exit(1); });
