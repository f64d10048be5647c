// The browser build's tests: headless Chromium as a 540 x 960 touch phone against the page
// served from a static folder on 127.0.0.1.
//
//   node --experimental-websocket test.mjs BUILD_WEB_DIR DESKTOP_REPORT_JSON
//
// DESKTOP_REPORT_JSON is the desktop's `--headless --autoplay --stages 1-3 --seed 1` report;
// the page's bot run on the same clock must give the same stages. Screenshots land in
// BUILD_WEB_DIR/test-shots/.
import { spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { inflateSync } from 'node:zlib';
import { Browser, sleep } from './cdp.mjs';
import { serve, stop } from './serve.mjs';

const [dir, desktopReportFile] = process.argv.slice(2);
if (!dir || !desktopReportFile) {
  console.error('usage: test.mjs BUILD_WEB_DIR DESKTOP_REPORT_JSON');
  process.exit(2);
}
const shots = join(dir, 'test-shots');
mkdirSync(shots, { recursive: true });
const W = 540, H = 960;
let failures = 0;

function check(ok, name, detail = '') {
  console.log(`${ok ? 'ok' : 'FAIL'} - ${name}${detail ? ': ' + detail : ''}`);
  if (!ok) failures += 1;
  return ok;
}

const report = (b) => b.evaluate('window.Module && Module.gameReport && Module._slowfire_report ? Module.gameReport() : null');
const screen = async (b) => (await report(b))?.game?.screenState;
const waitScreen = (b, state, ms) =>
  b.waitFor(`(function(){ try { var r = Module.gameReport(); return r && r.game.screenState === ${JSON.stringify(state)}; } catch (e) { return false; } })()`, ms, `screen ${state}`);

// The RGBA pixels of a PNG screenshot (8-bit RGB or RGBA, not interlaced, as Chromium writes).
function decodePng(png) {
  let width = 0, height = 0, channels = 4;
  const idat = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at), type = png.toString('latin1', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') idat.push(body);
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(idat)), stride = width * channels;
  const rows = Buffer.alloc(stride * height), out = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? rows[y * stride + x - channels] : 0, b = y ? rows[(y - 1) * stride + x] : 0;
      const c = x >= channels && y ? rows[(y - 1) * stride + x - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const pred = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      rows[y * stride + x] = (line[x] + pred) & 255;
    }
  }
  for (let i = 0; i < width * height; ++i) {
    for (let k = 0; k < 3; ++k) out[i * 4 + k] = rows[i * channels + k];
    out[i * 4 + 3] = channels === 4 ? rows[i * channels + 3] : 255;
  }
  return { width, height, data: out };
}

// How many pixels of a screenshot are near the given colour.
function countNear(png, [r, g, b], tolerance = 40) {
  const { data } = decodePng(png);
  let n = 0;
  for (let i = 0; i < data.length; i += 4)
    if (Math.abs(data[i] - r) <= tolerance && Math.abs(data[i + 1] - g) <= tolerance && Math.abs(data[i + 2] - b) <= tolerance) ++n;
  return n;
}

// The cross-promotion panel plays its video through the browser's <video> element: the app
// list the game asks its ads host for is answered here (Fetch interception) with one app whose
// video, a magenta clip made by ffmpeg, lies on the page's server. Once the list has come, the
// menu's panel plays it, and its picture must carry the video's pixels.
async function videoPanel(base) {
  const MAGENTA = [255, 0, 255];
  const made = spawnSync('ffmpeg', ['-v', 'error', '-y', '-f', 'lavfi', '-i', 'color=c=0xff00ff:s=320x180:r=30:d=4',
    '-c:v', 'libvpx', '-b:v', '300k', '-pix_fmt', 'yuv420p', join(dir, 'test-video.webm')], { encoding: 'utf8' });
  if (!check(made.status === 0, 'ffmpeg writes the test video', made.stderr?.slice(0, 300))) return;
  const apps = JSON.stringify([{ Platform: 1, Package: 'com.example.magenta', Title: 'Magenta', Description: 'test',
    URL: 'https://example.com/magenta', VideoURL: `${base}test-video.webm`, Rating: 5 }]);
  const browser = await Browser.launch();
  try {
    await browser.emulatePhone({ width: W, height: H });
    let asked = 0;
    browser.listeners.push((msg) => {
      if (msg.method !== 'Fetch.requestPaused') return;
      asked += 1;
      browser.send('Fetch.fulfillRequest', { requestId: msg.params.requestId, responseCode: 200,
        responseHeaders: [{ name: 'Content-Type', value: 'application/json' }, { name: 'Access-Control-Allow-Origin', value: '*' }],
        body: Buffer.from(apps).toString('base64') }).catch(() => {});
    });
    // Without the list (its host does not resolve here) the panel has no video.
    await browser.navigate(base);
    await waitScreen(browser, 'MAINMENU', 60000);
    await sleep(3000);
    const before = countNear(await browser.screenshot(), MAGENTA);
    await browser.send('Fetch.enable', { patterns: [{ urlPattern: '*ornik-vantor.example*' }] });
    await browser.navigate(base);
    await waitScreen(browser, 'MAINMENU', 60000);
    let shot = null, magenta = 0;
    for (const end = Date.now() + 20000; Date.now() < end && magenta < 2000;) {
      await sleep(1000);
      shot = await browser.screenshot();
      magenta = countNear(shot, MAGENTA);
    }
    if (shot) writeFileSync(join(shots, 'video-panel.png'), shot);
    const errors = browser.console.filter((l) => /VideoPlayer|CPVideo/.test(l));
    check(asked > 0 && before < 200 && magenta >= 2000, "the cross-promotion panel's texture shows the video's pixels",
      `list asked ${asked} times; magenta pixels ${before} before the video, ${magenta} with it${errors.length ? '; ' + errors.slice(0, 2).join(' | ') : ''}`);
  } finally {
    await browser.closed();
  }
}

async function main() {
  let server = await serve(dir);
  const port = server.address().port;
  const base = `http://127.0.0.1:${port}/`;
  const browser = await Browser.launch();
  try {
    await browser.emulatePhone({ width: W, height: H });

    // The bot plays stages 1-3 through the screens' buttons on the headless run's clock.
    await browser.navigate(`${base}?autoplay&stages=1-3&seed=1&virtual`);
    await waitScreen(browser, 'GAMEPLAY', 60000);
    await sleep(4000);
    writeFileSync(join(shots, 'stage1.png'), await browser.screenshot());
    const line = await browser.waitForConsole(/^slowfire-report /, 25 * 60 * 1000);
    const web = JSON.parse(line.slice('slowfire-report '.length));
    const desktop = JSON.parse(readFileSync(desktopReportFile, 'utf8'));
    check(web.stages?.length === 3 && web.stages.every((s) => s.result === 'WIN'), 'the bot wins stages 1-3 in the page',
      JSON.stringify(web.stages?.map((s) => s.result)));
    const same = JSON.stringify(web.stages) === JSON.stringify(desktop.stages);
    check(same, 'the stages equal the desktop headless run with the same seed',
      same ? '' : `web ${JSON.stringify(web.stages).slice(0, 300)} desktop ${JSON.stringify(desktop.stages).slice(0, 300)}`);
    const errors = browser.console.filter((l) => /^uncaught|RuntimeError|Aborted/.test(l));
    check(errors.length === 0, 'no uncaught errors in the bot run', errors.slice(0, 3).join(' | '));

    // The progress the run saved survives a reload (IndexedDB).
    const saved = { level: web.game.level, cash: web.game.cash };
    await browser.navigate(base);
    await waitScreen(browser, 'MAINMENU', 60000);
    await sleep(1500);
    writeFileSync(join(shots, 'menu.png'), await browser.screenshot());
    const after = (await report(browser)).game;
    check(after.level === saved.level && after.cash === saved.cash, 'a reload keeps the saved level and gems',
      `saved ${JSON.stringify(saved)}, after reload level ${after.level} gems ${after.cash}`);

    // A touch tap on PLAY starts a run.
    await browser.tap(W * 0.741, H * 0.75);
    let started = true;
    try { await waitScreen(browser, 'GAMEPLAY', 15000); } catch { started = false; }
    check(started, 'a touch tap on PLAY starts a run', started ? '' : `screen ${await screen(browser)}`);
    await sleep(2500);

    // The browser's back gesture is the back key: it opens the pause dialog, and again closes it.
    await browser.evaluate('history.back()');
    let paused = true;
    try { await waitScreen(browser, 'PAUSE', 10000); } catch { paused = false; }
    check(paused, 'the back gesture opens the pause dialog', paused ? '' : `screen ${await screen(browser)}`);
    await browser.evaluate('history.back()');
    let resumed = true;
    try { await waitScreen(browser, 'GAMEPLAY', 10000); } catch { resumed = false; }
    check(resumed, 'a second back gesture closes it', resumed ? '' : `screen ${await screen(browser)}`);

    // Leaving the tab is the application pause: game time stands still while the page is
    // hidden, and the run comes back to the pause dialog.
    await sleep(1000);
    await browser.evaluate(`(function () {
      Object.defineProperty(document, 'hidden', { configurable: true, get: function () { return true; } });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: function () { return 'hidden'; } });
      document.dispatchEvent(new Event('visibilitychange'));
    })()`);
    await sleep(1000);
    const hiddenAt = (await report(browser)).gameSeconds;
    await sleep(2000);
    const hiddenLater = (await report(browser)).gameSeconds;
    check(hiddenAt === hiddenLater, 'game time stands still in the background', `${hiddenAt} then ${hiddenLater}`);
    await browser.evaluate(`(function () {
      delete document.hidden; delete document.visibilityState;
      document.dispatchEvent(new Event('visibilitychange'));
    })()`);
    let backgrounded = true;
    try { await waitScreen(browser, 'PAUSE', 10000); } catch { backgrounded = false; }
    check(backgrounded, 'back from the background, the run is paused', backgrounded ? '' : `screen ${await screen(browser)}`);

    // With the server gone, a reload still starts the game (the service worker's copy).
    await browser.waitFor(`navigator.serviceWorker.controller !== null &&
      caches.open('slowfire-v1').then(function (c) { return c.match('slowfire.data'); }).then(function (r) { return !!r; })`,
    30000, 'the service worker to hold the game');
    await stop(server);
    server = null;
    await browser.navigate(base);
    let offline = true;
    try { await waitScreen(browser, 'MAINMENU', 60000); } catch { offline = false; }
    check(offline, 'with the server stopped, a reload starts the game from the service worker');
  } finally {
    await browser.closed();
    if (server) await stop(server);
  }
  const again = await serve(dir);
  try {
    await videoPanel(`http://127.0.0.1:${again.address().port}/`);
  } finally {
    await stop(again);
  }
}

main().then(() => {
  console.log(failures ? `web tests: ${failures} failed` : 'web tests: all passed');
  process.exit(failures ? 1 : 0);
}, (e) => {
  console.error(`web tests: ${e.message}`);
  process.exit(1);
});
