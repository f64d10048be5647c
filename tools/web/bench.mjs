// The browser build's budgets, measured and printed as a table: download sizes (raw and
// gzip, what a static host sends compressed), page open to the main menu, frame times on
// stage 1 at 540 x 960, and the wasm heap over the stages of a bot run.
//
//   node --experimental-websocket bench.mjs BUILD_WEB_DIR [STAGES]    (STAGES: 20 unless given)
//
// Headless Chromium draws with SwiftShader (software GL) on this machine: the timings are not
// phone figures.
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { Browser, sleep } from './cdp.mjs';
import { serve, stop } from './serve.mjs';

const dir = process.argv[2];
const stages = Number(process.argv[3] || 20);
if (!dir) {
  console.error('usage: bench.mjs BUILD_WEB_DIR [STAGES]');
  process.exit(2);
}
const MB = 1024 * 1024;
const rows = [];
const row = (what, value, budget, ok) => rows.push({ what, value, budget, ok });
const fmtMB = (b) => (b < 100 * 1024 ? `${(b / 1024).toFixed(1)} KB` : `${(b / MB).toFixed(2)} MB`);
const pct = (a, p) => { const s = [...a].sort((x, y) => x - y); return s[Math.min(s.length - 1, Math.floor(p * s.length))]; };

// Sizes: every file the service worker keeps is part of the first visit.
const sw = readFileSync(join(dir, 'sw.js'), 'utf8');
const files = JSON.parse(/FILES = (\[[^\]]*\])/.exec(sw)[1].replace(/'/g, '"')).filter((f) => f !== './');
let raw = 0, gz = 0;
for (const f of [...files, 'sw.js']) {
  const body = readFileSync(join(dir, f));
  const z = gzipSync(body, { level: 9 }).length;
  raw += body.length;
  gz += z;
  if (/\.(wasm|data|js)$/.test(f)) row(`${f} (raw / gzip)`, `${fmtMB(body.length)} / ${fmtMB(z)}`, f.endsWith('.wasm') ? '<= 3.5 MB raw' : '', f.endsWith('.wasm') ? body.length <= 3.5 * MB : null);
}
row('first visit, all files (gzip)', `${fmtMB(gz)} (raw ${fmtMB(raw)})`, '<= 4 MB', gz <= 4 * MB);
const music = [];
(function walk(d) {
  for (const e of readdirSync(d)) {
    const p = join(d, e);
    if (statSync(p).isDirectory()) walk(p);
    else if (/\.ogg$/.test(e)) music.push(`${e} ${fmtMB(statSync(p).size)}`);
  }
})(join(dir, 'page-assets'));
row('music shipped as Ogg Vorbis', music.join(', ') || 'none', '', music.length > 0);

const server = await serve(dir);
const base = `http://127.0.0.1:${server.address().port}/`;
const browser = await Browser.launch();
const menuUp = `(function(){ try { var r = Module.gameReport(); return r && r.game.screenState === 'MAINMENU'; } catch (e) { return false; } })()`;
try {
  await browser.emulatePhone({ width: 540, height: 960 });
  // Page open to the main menu, three times (the second and third from the browser's cache).
  const opens = [];
  for (let i = 0; i < 3; ++i) {
    const t0 = Date.now();
    await browser.navigate(`${base}?bench=${i}`);
    await browser.waitFor(menuUp, 120000, 'the main menu');
    opens.push((Date.now() - t0) / 1000);
  }
  row('page open to main menu (first / cached)', `${opens[0].toFixed(2)} s / ${pct(opens.slice(1), 0.5).toFixed(2)} s`, '<= 3 s', opens[0] <= 3);

  // Stage 1 played by the bot on the real clock: the browser's frame interval and the game's
  // own work per frame, over 20 s of play.
  await browser.navigate(`${base}?autoplay&stages=1-1&seed=1`);
  await browser.waitFor(`(function(){ try { return Module.gameReport().game.screenState === 'GAMEPLAY'; } catch (e) { return false; } })()`, 120000, 'stage 1');
  await browser.evaluate(`(function(){ window.benchFrames = []; var last = 0;
    function f(t) { if (last) window.benchFrames.push(t - last); last = t; if (window.benchFrames.length < 100000) requestAnimationFrame(f); }
    requestAnimationFrame(f); })()`);
  await sleep(20000);
  const intervals = await browser.evaluate('window.benchFrames');
  const work = (await browser.evaluate('Module.gameReport().frameTimeMs')).p50;
  const p50 = pct(intervals, 0.5);
  row('stage 1 frame interval p50 / p95 (rAF)', `${p50.toFixed(1)} ms / ${pct(intervals, 0.95).toFixed(1)} ms`, '<= 33 ms', p50 <= 33);
  row('stage 1 game work per frame p50', `${work.toFixed(1)} ms`, '', null);

  // The wasm heap over a bot run of `stages` stages on the virtual clock: the allocator's
  // bytes in use when each stage ends, and the wasm memory's size.
  await browser.navigate(`${base}?autoplay&stages=1-${stages}&seed=1&virtual`);
  await browser.waitFor(`window.Module && Module._slowfire_heap_bytes`, 120000, 'the game');
  const perStage = [];
  let done = 0;
  const end = Date.now() + stages * 4 * 60 * 1000;
  while (Date.now() < end) {
    const r = await browser.evaluate('(function(){ try { return { n: Module.gameReport().stages.length, heap: Module.heapBytes(), memory: HEAP8.length, exit: Module.exitCode }; } catch (e) { return null; } })()').catch(() => null);
    if (r && r.n > done) {
      for (; done < r.n; ++done) perStage.push(r.heap);
      process.stderr.write(`bench: stage ${r.n}: heap ${fmtMB(r.heap)}, memory ${fmtMB(r.memory)}\n`);
    }
    if (r && r.exit !== undefined) break;
    await sleep(2000);
  }
  const memory = await browser.evaluate('HEAP8.length');
  if (perStage.length >= 2) {
    const first = perStage[0], last = perStage[perStage.length - 1];
    const growth = (last - first) / first;
    const marks = [...new Set([1, Math.min(10, perStage.length), perStage.length])];
    row(`wasm heap in use after stage ${marks.join(' / ')}`, `${marks.map((n) => fmtMB(perStage[n - 1])).join(' / ')} (${growth >= 0 ? '+' : ''}${(growth * 100).toFixed(1)} %); memory ${fmtMB(memory)}`,
      'flat (within 5 %)', perStage.length >= stages && Math.abs(growth) <= 0.05);
  } else {
    row('wasm heap over the stages', `only ${perStage.length} stage(s) finished`, 'flat', false);
  }
} finally {
  await browser.closed();
  await stop(server);
}

const w = Math.max(...rows.map((r) => r.what.length));
const v = Math.max(...rows.map((r) => r.value.length));
console.log(`${'measure'.padEnd(w)} | ${'value'.padEnd(v)} | budget | met`);
for (const r of rows) console.log(`${r.what.padEnd(w)} | ${r.value.padEnd(v)} | ${r.budget || '-'} | ${r.ok === null ? '-' : r.ok ? 'yes' : 'NO'}`);
