// What every browser test shares: a tonk-server on loopback serving the browser build at /play/
// (its files, database and log in a temporary folder, kept when the test fails), Debian's
// chromium driven headless through playwright-core (never a downloaded browser), the page's
// console lines with waits on them, and a deadline that ends the test whatever the page does.
// The programs come from the environment CTest sets: TONK_SERVER, TONK_CLIENT (the native
// builds), TONK_WEB_ROOT (build/web/bin); CHROMIUM names another browser than chromium on PATH.
"use strict";
const { spawn } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
let chromium;
try {
  ({ chromium } = require("playwright-core"));
} catch (e) {
  console.error("the browser tests need their locked driver: make interop (npm ci in tests/browser)");
  process.exit(1);
}

// The key and vector of app/settings.default.json, which the page's settings start from.
const kKey = "qQELgB2LnBUZ5acWJ3NU4VJXGM8tZaNP";
const kIv = "NAMiiwF9wqgQsSH0";

// A page that is served but not yet built answers this, so CTest counts the test skipped; under
// `make test` (TONK_WEB_REQUIRED=1) a missing build fails instead.
const kSkipped = 77;

function fail(message) {
  throw new Error(message);
}

function sleep(seconds) {
  return new Promise((resolve) => setTimeout(resolve, seconds * 1000));
}

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || "").split(path.delimiter))
    for (const name of ["chromium", "chromium-browser"]) {
      const file = path.join(dir, name);
      if (fs.existsSync(file)) return file;
    }
  return null;
}

// Lines from a stream, each handed to `onLine` as it completes.
function splitLines(stream, onLine) {
  let rest = "";
  stream.setEncoding("utf8");
  stream.on("data", (chunk) => {
    rest += chunk;
    const lines = rest.split("\n");
    rest = lines.pop();
    for (const line of lines) onLine(line);
  });
}

// Lines that arrive over time, with a wait for the first (from a mark on) that matches.
class Lines {
  constructor(name, file) {
    this.name = name;
    this.all = [];
    this.waiters = [];
    this.out = fs.createWriteStream(file);
  }
  push(line) {
    this.all.push(line);
    // The file gives each line its time from the test's start, for a failed run's look.
    this.out.write(`${(process.uptime()).toFixed(2).padStart(7)} ${line}\n`);
    this.waiters = this.waiters.filter((w) => !w.check());
  }
  mark() {
    return this.all.length;
  }
  // The first line at or after `from` that matches, or null.
  find(pattern, from = 0) {
    for (let i = from; i < this.all.length; ++i) if (pattern.test(this.all[i])) return this.all[i];
    return null;
  }
  matching(pattern, from = 0) {
    return this.all.slice(from).filter((line) => pattern.test(line));
  }
  waitFor(pattern, seconds, from = 0) {
    return new Promise((resolve, reject) => {
      const waiter = {
        check: () => {
          const line = this.find(pattern, from);
          if (line === null) return false;
          clearTimeout(waiter.timer);
          resolve(line);
          return true;
        },
      };
      if (waiter.check()) return;
      waiter.timer = setTimeout(() => {
        this.waiters = this.waiters.filter((w) => w !== waiter);
        reject(new Error(`${this.name}: no line matching ${pattern} within ${seconds} s`));
      }, seconds * 1000);
      this.waiters.push(waiter);
    });
  }
}

// The server's settings for tests: short deals and bot moves, no bot wait (the server's bots take
// the free seats at once) unless asked, the page's key and vector.
function serverSettings(overrides = {}) {
  const { config = {}, ...rest } = overrides;
  return {
    host: "127.0.0.1",
    EncKeyString: kKey,
    EncIvString: kIv,
    botWaitSeconds: 0,
    choiceSeconds: 10,
    dealCardSeconds: 0,
    botMoveSeconds: 0.05,
    ...rest,
    config: { AV: "0", IV: "0", STT: 15, RST: 0, NRT: 30, ...config },
  };
}

class Server {
  // `settings` null: the server's own defaults (server/settings.default.json), store catalogue included.
  constructor(dir, settings) {
    this.dir = dir;
    this.settingsFile = settings === null ? null : path.join(dir, "server.json");
    if (this.settingsFile) fs.writeFileSync(this.settingsFile, JSON.stringify(settings));
    this.port = 0;
    this.starts = 0;
  }
  // Starts it (on the port of its first start when restarted, so the page finds it again) and
  // resolves once it listens.
  async start() {
    const log = path.join(this.dir, `server${++this.starts}.log`);
    const args = [...(this.settingsFile ? ["--settings", this.settingsFile] : []), "--db",
                  path.join(this.dir, "players.db"), "--port", String(this.port), "--web-root", process.env.TONK_WEB_ROOT];
    this.lines = new Lines("tonk-server", log);
    this.process = spawn(process.env.TONK_SERVER, args, { stdio: ["ignore", "pipe", "pipe"] });
    splitLines(this.process.stdout, (l) => this.lines.push(l));
    splitLines(this.process.stderr, (l) => this.lines.push(l));
    const exited = new Promise((resolve) => this.process.once("exit", resolve));
    const line = await Promise.race([
      this.lines.waitFor(/listening on http:\/\/127\.0\.0\.1:\d+/, 30),
      exited.then(() => fail(`tonk-server exited at start (see ${log})`)),
    ]);
    this.port = Number(line.match(/127\.0\.0\.1:(\d+)/)[1]);
  }
  async stop() {
    if (!this.process || this.process.exitCode !== null) return;
    const exited = new Promise((resolve) => this.process.once("exit", resolve));
    this.process.kill("SIGTERM");
    await Promise.race([exited, sleep(10)]);
    if (this.process.exitCode === null) this.process.kill("SIGKILL");
  }
  get origin() {
    return `http://127.0.0.1:${this.port}`;
  }
}

// A native headless client of the same server, as a player's desktop runs it.
class NativeClient {
  constructor(dir, name, server, settings, args) {
    const file = path.join(dir, `${name}.json`);
    const base = `127.0.0.1:${server.port}`;
    fs.writeFileSync(file, JSON.stringify({
      localPlay: true, isEncrypt: false, isDirect: false, _serverType: "Local", isDebugLog: true,
      chooseServer: [`http://${base}/config`, `http://${base}/config`, `http://${base}/config`],
      serverURL: [`ws://${base}/socket.io/?EIO=4&transport=websocket`, "", ""],
      EncKeyString: kKey, EncIvString: kIv, _internetCheckUrl: `http://${base}/`, ...settings,
    }));
    this.lines = new Lines(name, path.join(dir, `${name}.log`));
    this.process = spawn(process.env.TONK_CLIENT,
                         ["--headless", "--settings", file, "--prefs-dir", path.join(dir, `${name}-prefs`), ...args],
                         { stdio: ["ignore", "pipe", "pipe"], env: { ...process.env, SDL_VIDEODRIVER: "offscreen" } });
    splitLines(this.process.stdout, (l) => this.lines.push(l));
    splitLines(this.process.stderr, (l) => this.lines.push(l));
    this.exited = new Promise((resolve) => this.process.once("exit", (code) => resolve(code)));
  }
  stop() {
    if (this.process.exitCode === null) this.process.kill("SIGTERM");
  }
}

// The browser build in a tab, its console lines (the program's output and log) collected.
class Page {
  constructor(page, lines) {
    this.page = page;
    this.lines = lines;
  }
  // A point of the game's 1280x720 canvas in the page's CSS pixels, wherever the letterbox put it.
  async canvasPoint(x, y) {
    const box = await this.page.locator("#canvas").boundingBox();
    if (!box) fail("the page has no canvas");
    return { x: box.x + (x * box.width) / 1280, y: box.y + (y * box.height) / 720 };
  }
  async click(x, y) {
    const p = await this.canvasPoint(x, y);
    await this.page.mouse.move(p.x, p.y);
    await this.page.mouse.down();
    await sleep(0.1);
    await this.page.mouse.up();
  }
  // Key by key, as a keyboard types: the game reads text from key presses.
  async type(text) {
    await this.page.keyboard.type(text, { delay: 30 });
  }
  async shot(file) {
    await this.page.screenshot({ path: file });
  }
  // A finger's tap, and a drag through `steps` moves, at points of the canvas, as a touch screen
  // sends them (touch events only: no mouse event comes with them).
  async touch(type, points) {
    this.cdp = this.cdp || (await this.page.context().newCDPSession(this.page));
    const touchPoints = [];
    for (const p of points) touchPoints.push(await this.canvasPoint(p.x, p.y));
    await this.cdp.send("Input.dispatchTouchEvent", { type, touchPoints });
  }
  async tap(x, y) {
    await this.touch("touchStart", [{ x, y }]);
    await sleep(0.08);
    await this.touch("touchEnd", []);
  }
  async drag(from, to, steps = 12) {
    await this.touch("touchStart", [from]);
    await sleep(0.15);
    for (let i = 1; i <= steps; ++i) {
      const f = i / steps;
      await this.touch("touchMove", [{ x: from.x + (to.x - from.x) * f, y: from.y + (to.y - from.y) * f }]);
      await sleep(0.03);
    }
    await sleep(0.1);
    await this.touch("touchEnd", []);
  }
  // The requests of one event code the client sent (its debug log prints each over several lines).
  sent(code, from = 0) {
    const out = [];
    const lines = this.lines.all;
    for (let i = from; i < lines.length; ++i) {
      if (!/SEND : /.test(lines[i])) continue;
      let text = lines[i].slice(lines[i].lastIndexOf("{"));
      while (++i < lines.length && !/^}$/.test(lines[i])) text += lines[i];
      try {
        const message = JSON.parse(text + "}");
        if (message.en === code) out.push(message);
      } catch (e) {
        // Not a whole message: the console cut it.
      }
    }
    return out;
  }
  // The received messages of one event code (the client's debug log, ?debug=1), parsed.
  received(code, from = 0) {
    const out = [];
    for (const line of this.lines.matching(/Received: /, from)) {
      try {
        const message = JSON.parse(line.slice(line.indexOf("{", line.indexOf("Received: "))));
        if (message.en === code) out.push(message);
      } catch (e) {
        // A line cut by the console is not a message of the wire.
      }
    }
    return out;
  }
}

class Browser {
  static async launch() {
    const executablePath = findChromium();
    if (!executablePath) fail("needs Debian's chromium (apt-get install -y chromium) or CHROMIUM=path");
    const browser = new Browser();
    // Without the background-networking flags, chromium keeps calling out of a closed network.
    browser.browser = await chromium.launch({
      executablePath,
      headless: true,
      args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync"],
    });
    return browser;
  }
  // A tab on `url`; `phone` emulates a phone held in landscape (touch, 844x390 at DPR 3).
  // `before` runs in the page before its own scripts (the figures' probes).
  async open(url, dir, name, { phone = false, before = null } = {}) {
    const context = await this.browser.newContext(phone
      ? { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true }
      : { viewport: { width: 1280, height: 720 } });
    if (before) await context.addInitScript(before);
    const page = await context.newPage();
    const lines = new Lines(name, path.join(dir, `${name}.console.log`));
    page.on("console", (m) => lines.push(m.text()));
    page.on("pageerror", (e) => lines.push("page exception: " + e.message));
    await page.goto(url);
    return new Page(page, lines);
  }
  async close() {
    await this.browser.close();
  }
}

// Runs one test: a temporary folder, a deadline, and whatever was started stopped at the end.
// `body({ dir, server, browser, cleanups })` returns or throws; the folder stays when it throws.
function run(name, seconds, body) {
  if (!process.env.TONK_WEB_ROOT || !fs.existsSync(path.join(process.env.TONK_WEB_ROOT, "tonk-client.wasm"))) {
    console.error(`${name}: no browser build in ${process.env.TONK_WEB_ROOT || "(TONK_WEB_ROOT unset)"}: run make web`);
    process.exit(process.env.TONK_WEB_REQUIRED === "1" ? 1 : kSkipped);
  }
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), `tonk-browser-${name}-`));
  const cleanups = [];
  const finish = async (code) => {
    for (const c of cleanups.reverse()) await Promise.resolve().then(c).catch(() => {});
    if (code === 0) fs.rmSync(dir, { recursive: true, force: true });
    else console.error(`${name}: failed; its files are in ${dir}`);
    process.exit(code);
  };
  setTimeout(() => {
    console.error(`${name}: gave up after ${seconds} s`);
    finish(1);
  }, seconds * 1000).unref();
  (async () => {
    const browser = await Browser.launch();
    cleanups.push(() => browser.close());
    await body({ dir, browser, cleanups, server: (settings) => startServer(dir, settings, cleanups) });
  })().then(() => {
    console.log(`${name}: passed`);
    return finish(0);
  }, (error) => {
    console.error(`${name}: ${error.stack || error.message}`);
    return finish(1);
  });
}

async function startServer(dir, settings, cleanups) {
  const server = new Server(dir, serverSettings(settings));
  cleanups.push(() => server.stop());
  await server.start();
  return server;
}

module.exports = { run, sleep, fail, Browser, Server, NativeClient, Lines, serverSettings, kKey, kIv };
