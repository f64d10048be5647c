// The browser build's tests: headless Chromium as a 540 x 960 touch phone against the page
// served from a static folder on 127.0.0.1.
//
//   node --experimental-websocket test.mjs BUILD_WEB_DIR DESKTOP_REPORT_JSON
//
// DESKTOP_REPORT_JSON is the desktop's `--headless --autoplay --stages 1-3 --seed 1` report;
// the page's bot run on the same clock must give the same stages. Screenshots land in
// BUILD_WEB_DIR/test-shots/.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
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
    const line = await browser.waitForConsole(/^slowfire-report /, 15 * 60 * 1000);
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
    await browser.tap(W * 0.5, H * 0.75);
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
}

main().then(() => {
  console.log(failures ? `web tests: ${failures} failed` : 'web tests: all passed');
  process.exit(failures ? 1 : 0);
}, (e) => {
  console.error(`web tests: ${e.message}`);
  process.exit(1);
});
