// The browser build's figures, in headless chromium on loopback beside the native client (a
// report, not a test: scripts/bench-web.sh runs it and docs/web-build.md keeps the numbers):
//   bytes on the wire for a first load (each response's compressed body and headers);
//   page open -> the splash's first frame (the first animation frame the game draws);
//   page open -> dashboard for a returning player, against the native client's start -> dashboard;
//   the frame's cost at the crowded four-seat table (?table-demo=crowded: mid-turn, twelve
//   spreads), timed inside each animation frame, and the WebAssembly heap there.
// Environment as for tests/browser, plus TONK_NATIVE_CLIENT (a release tonk-client) and RUNS.
"use strict";
const { spawn } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { Browser, Server, serverSettings, sleep, kKey, kIv } = require("../../tests/browser/harness");

const runs = Number(process.env.RUNS || 5);

// In the page before its scripts: when the first animation frame ran, and how long each frame
// took from its callback's start to its end while recording.
function probes() {
  const marks = (window.tonkFigures = { firstFrame: null, recording: false, frames: [] });
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => raf((time) => {
    const start = performance.now();
    callback(time);
    const end = performance.now();
    // The game's frames start once the loading bar has given way (tonk-page.js's onFilesReady).
    const loading = document.getElementById("loading");
    if (marks.firstFrame === null && loading && loading.style.display === "none") marks.firstFrame = end;
    if (marks.recording) marks.frames.push(end - start);
  });
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const pct = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * p))];
const ms = (x) => `${x.toFixed(0)} ms`;

async function firstLoad(browser, srv) {
  let bytes = 0;
  let files = 0;
  const context = await browser.browser.newContext({ viewport: { width: 1280, height: 720 } });
  await context.addInitScript(probes);
  const page = await context.newPage();
  const sizes = [];
  page.on("requestfinished", (r) => sizes.push(r.sizes().then((s) => {
    bytes += s.responseBodySize + s.responseHeadersSize;
    files += 1;
  })));
  await page.goto(`${srv.origin}/play/`);
  await page.waitForFunction(() => window.tonkFigures.firstFrame !== null, null, { timeout: 60000 });
  const splash = await page.evaluate(() => window.tonkFigures.firstFrame);
  await sleep(3);  // the configuration and the probe
  await Promise.all(sizes);
  await context.close();
  return { bytes, files, splash };
}

async function returningPage(browser, srv, dir) {
  const tab = await browser.open(`${srv.origin}/play/?name=Returning%20Web`, dir, "returning");
  await tab.lines.waitFor(/screen: Dashboard$/, 60);
  const times = [];
  for (let i = 0; i < runs; ++i) {
    const mark = tab.lines.mark();
    const start = Date.now();
    await tab.page.reload();
    await tab.lines.waitFor(/screen: Dashboard$/, 60, mark);
    times.push(Date.now() - start);
  }
  await tab.page.context().close();
  return times;
}

function nativeStart(args, env) {
  return new Promise((resolve) => {
    const start = Date.now();
    const child = spawn(process.env.TONK_NATIVE_CLIENT, args, { stdio: ["ignore", "pipe", "pipe"], env });
    let seen = null;
    const look = (chunk) => {
      if (seen === null && /screen: Dashboard/.test(String(chunk))) {
        seen = Date.now() - start;
        child.kill("SIGTERM");
      }
    };
    child.stdout.on("data", look);
    child.stderr.on("data", look);
    setTimeout(() => child.kill("SIGKILL"), 60000).unref();
    child.on("exit", () => resolve(seen));
  });
}

async function returningNative(srv, dir) {
  const base = `127.0.0.1:${srv.port}`;
  const settings = path.join(dir, "native.json");
  fs.writeFileSync(settings, JSON.stringify({
    localPlay: true, isEncrypt: false, isDirect: false, _serverType: "Local",
    chooseServer: [`http://${base}/config`, `http://${base}/config`, `http://${base}/config`],
    serverURL: [`ws://${base}/socket.io/?EIO=4&transport=websocket`, "", ""],
    EncKeyString: kKey, EncIvString: kIv, _internetCheckUrl: `http://${base}/`,
    socialLoginProfile: { name: "Returning Desk", email: "returning.desk@example.org", autoSignIn: true },
  }));
  // A window as the player's, drawn by SDL's offscreen driver: the client renders as it does
  // on a desktop, into memory.
  const args = ["--settings", settings, "--prefs-dir", path.join(dir, "native-prefs")];
  const env = { ...process.env, SDL_VIDEODRIVER: "offscreen", SDL_AUDIODRIVER: "dummy" };
  await nativeStart(args, env);  // signs in once, so a session is stored
  const times = [];
  for (let i = 0; i < runs; ++i) times.push(await nativeStart(args, env));
  return times;
}

async function crowdedTable(browser, srv, dir) {
  const tab = await browser.open(`${srv.origin}/play/?table-demo=crowded`, dir, "crowded", { before: probes });
  await tab.lines.waitFor(/screen: Play$/, 60);
  await sleep(5);
  await tab.page.evaluate(() => { window.tonkFigures.recording = true; });
  await sleep(10);
  const figures = await tab.page.evaluate(() => ({
    frames: window.tonkFigures.frames,
    heap: Module.HEAP8 ? Module.HEAP8.length : null,
  }));
  await tab.shot(path.join(dir, "crowded.png"));
  await tab.page.context().close();
  return figures;
}

(async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "tonk-web-figures-"));
  const srv = new Server(dir, serverSettings());
  await srv.start();
  const browser = await Browser.launch();
  try {
    const load = await firstLoad(browser, srv);
    console.log(`first load: ${(load.bytes / 1e6).toFixed(2)} MB on the wire in ${load.files} responses (goal <= 3 MB)`);
    const splashes = [load.splash];
    for (let i = 1; i < runs; ++i) splashes.push((await firstLoad(browser, srv)).splash);
    console.log(`page open -> splash's first frame: median ${ms(median(splashes))} of ${runs} fresh loads ` +
                `(${splashes.map((x) => x.toFixed(0)).join(" ")}; goal <= 1500 ms)`);
    const page = await returningPage(browser, srv, dir);
    console.log(`returning player, page open -> dashboard: median ${ms(median(page))} (${page.join(" ")})`);
    if (process.env.TONK_NATIVE_CLIENT) {
      const native = await returningNative(srv, dir);
      const ok = native.filter((x) => x !== null);
      console.log(`returning player, native start -> dashboard: median ${ms(median(ok))} (${native.join(" ")}); ` +
                  `the page is ${ms(median(page) - median(ok))} behind (goal <= 500 ms)`);
    }
    const crowded = await crowdedTable(browser, srv, dir);
    const f = crowded.frames;
    console.log(`crowded four-seat table (mid-turn, twelve spreads), 1280x720: ${f.length} frames in 10 s, ` +
                `cost median ${median(f).toFixed(2)} ms, p95 ${pct(f, 0.95).toFixed(2)} ms, ` +
                `mean ${(f.reduce((a, b) => a + b, 0) / f.length).toFixed(2)} ms (goal <= 4 ms)`);
    console.log(`WebAssembly heap there: ${crowded.heap === null ? "unknown" : (crowded.heap / 1048576).toFixed(0) + " MiB"} ` +
                `(goal <= 96 MB)`);
    console.log(`(pictures and logs in ${dir})`);
  } finally {
    await browser.close();
    await srv.stop();
  }
})().catch((e) => {
  console.error(e.stack || e.message);
  process.exit(1);
});
