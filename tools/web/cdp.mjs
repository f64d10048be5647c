// A small client of Chromium's DevTools protocol over Node's built-in WebSocket: starts a
// headless Chromium, opens one page and drives it (touch, keys, screenshots, console).
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

export class Browser {
  // Starts Chromium with a fresh profile; `binary` is found on PATH unless given.
  static async launch({ binary = process.env.CHROMIUM || 'chromium', port = 9300 + (process.pid % 500) } = {}) {
    const profile = mkdtempSync(join(tmpdir(), 'slowfire-chromium-'));
    const flags = [
      '--headless=new', `--remote-debugging-port=${port}`, `--user-data-dir=${profile}`,
      '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
      '--disable-background-networking', '--disable-component-update', '--disable-sync', '--disable-quic',
      '--no-first-run', '--no-default-browser-check', '--autoplay-policy=no-user-gesture-required',
      '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
      '--disable-backgrounding-occluded-windows', '--disable-dev-shm-usage', 'about:blank',
    ];
    // Chromium refuses to start as root without it; it turns off Chromium's own sandbox.
    if (process.getuid?.() === 0) flags.unshift('--no-sandbox');
    const child = spawn(binary, flags, { stdio: ['ignore', 'ignore', 'pipe'] });
    let stderr = '';
    child.stderr.on('data', (d) => { stderr += d; });
    const browser = new Browser(child, profile, port);
    for (let i = 0; i < 100; ++i) {
      try {
        const res = await fetch(`http://127.0.0.1:${port}/json/list`);
        const pages = await res.json();
        const page = pages.find((p) => p.type === 'page');
        if (page) {
          await browser.connect(page.webSocketDebuggerUrl);
          return browser;
        }
      } catch { /* not up yet */ }
      if (child.exitCode !== null) break;
      await sleep(100);
    }
    await browser.closed();
    throw new Error(`chromium did not start: ${stderr.slice(-500)}`);
  }

  constructor(child, profile, port) {
    this.child = child;
    this.profile = profile;
    this.port = port;
    this.nextId = 1;
    this.waiting = new Map();
    this.console = [];
    this.listeners = [];
  }

  connect(url) {
    return new Promise((resolve, reject) => {
      this.ws = new WebSocket(url);
      this.ws.onopen = () => resolve();
      this.ws.onerror = (e) => reject(new Error(`DevTools connection failed: ${e.message || e.type}`));
      this.ws.onmessage = (m) => this.receive(JSON.parse(m.data));
    });
  }

  receive(msg) {
    if (msg.id && this.waiting.has(msg.id)) {
      const { resolve, reject } = this.waiting.get(msg.id);
      this.waiting.delete(msg.id);
      if (msg.error) reject(new Error(`${msg.error.message} ${msg.error.data || ''}`));
      else resolve(msg.result);
      return;
    }
    if (msg.method === 'Runtime.consoleAPICalled') {
      const text = msg.params.args.map((a) => (a.value !== undefined ? String(a.value) : a.description || '')).join(' ');
      this.console.push(text);
    } else if (msg.method === 'Runtime.exceptionThrown') {
      const d = msg.params.exceptionDetails;
      this.console.push(`uncaught: ${d.exception?.description || d.text}`);
    }
    for (const l of this.listeners) l(msg);
  }

  send(method, params = {}) {
    const id = this.nextId++;
    this.ws.send(JSON.stringify({ id, method, params }));
    return new Promise((resolve, reject) => this.waiting.set(id, { resolve, reject }));
  }

  // A 540 x 960 touch phone (CSS pixels; deviceScaleFactor 1 unless given).
  async emulatePhone({ width = 540, height = 960, scale = 1 } = {}) {
    await this.send('Runtime.enable');
    await this.send('Page.enable');
    await this.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: scale, mobile: true });
    await this.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 1 });
  }

  async navigate(url) {
    this.console = [];
    await this.send('Page.navigate', { url });
  }

  async reload() {
    this.console = [];
    await this.send('Page.reload', { ignoreCache: false });
  }

  async evaluate(expression) {
    const r = await this.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) throw new Error(`evaluate failed: ${r.exceptionDetails.exception?.description || r.exceptionDetails.text}`);
    return r.result.value;
  }

  // Polls `expression` until it is truthy; returns its value, or throws after `ms`.
  async waitFor(expression, ms, what = expression) {
    const end = Date.now() + ms;
    for (;;) {
      let v;
      try { v = await this.evaluate(expression); } catch { v = undefined; }
      if (v) return v;
      if (Date.now() > end) throw new Error(`timed out after ${ms} ms waiting for ${what}`);
      await sleep(100);
    }
  }

  async waitForConsole(pattern, ms) {
    const end = Date.now() + ms;
    for (;;) {
      const line = this.console.find((l) => pattern.test(l));
      if (line) return line;
      if (Date.now() > end) throw new Error(`timed out after ${ms} ms waiting for console ${pattern}`);
      await sleep(100);
    }
  }

  async tap(x, y) {
    await this.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
    await sleep(80);
    await this.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }

  async screenshot() {
    const r = await this.send('Page.captureScreenshot', { format: 'png' });
    return Buffer.from(r.data, 'base64');
  }

  // Stops Chromium and removes its profile once it has exited.
  async closed() {
    try { this.ws?.close(); } catch { /* already closed */ }
    if (this.child.exitCode === null && this.child.signalCode === null) {
      const exited = new Promise((resolve) => this.child.once('exit', resolve));
      this.child.kill('SIGTERM');
      const timer = setTimeout(() => this.child.kill('SIGKILL'), 5000);
      await exited;
      clearTimeout(timer);
    }
    // Chromium's helpers may still write into the profile for a moment after it exits; a
    // profile left behind in the temporary folder is no test failure.
    for (let i = 0; ; ++i) {
      try {
        rmSync(this.profile, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
        break;
      } catch (e) {
        if (i >= 10) {
          console.error(`cdp: left the profile ${this.profile} behind (${e.code || e.message})`);
          break;
        }
        await sleep(500);
      }
    }
  }
}
