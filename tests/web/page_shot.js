// Opens a page in an already started headless Chromium through its DevTools socket, at a
// 1280x720 viewport, and plays the steps given in real time (a WebSocket game needs the real
// clock, which --virtual-time-budget does not give), printing the page's console lines:
//   wait:SECONDS   click:X,Y (viewport pixels)   type:TEXT   key:Enter|Escape|Backspace
//   shot:FILE.png  reload   back (the browser's back button or gesture)
//   eval:EXPRESSION  prints "page_eval: " and the expression's value in the page, as JSON
//   viewport:WxH[@DPR][,touch]   a phone: CSS pixels, device pixel ratio, a touch screen. Given
//                  before the other steps it is the page's viewport from the start; later, a
//                  resize or a turn of the phone.
//   tap:X,Y   drag:X,Y,X2,Y2[,HX,HY]   one finger, at places of the game's 1280x720 canvas
//                  wherever the page shows it (needs a touch viewport); with HX,HY a second
//                  finger rests there from just after the press until just before the release
//   node tests/web/page_shot.js DEVTOOLS_WS_URL PAGE_URL STEP...
// The `ws` module comes from tests/interop's locked packages (make interop).
"use strict";
const path = require("path");
const fs = require("fs");
const WebSocket = require(path.join(__dirname, "../interop/node_modules/ws"));

const [browserUrl, pageUrl, ...steps] = process.argv.slice(2);
if (!pageUrl || steps.length === 0) {
  console.error("usage: page_shot.js DEVTOOLS_WS_URL PAGE_URL STEP...");
  process.exit(2);
}
const seconds = steps.reduce((sum, step) => sum + (step.startsWith("wait:") ? Number(step.slice(5)) : 1), 0);

const socket = new WebSocket(browserUrl);
let nextId = 1;
const waiting = new Map();
function send(method, params = {}, sessionId) {
  const id = nextId++;
  socket.send(JSON.stringify({ id, method, params, sessionId }));
  return new Promise((resolve, reject) => waiting.set(id, { resolve, reject }));
}
socket.on("message", (data) => {
  const message = JSON.parse(data);
  if (message.id && waiting.has(message.id)) {
    const { resolve, reject } = waiting.get(message.id);
    waiting.delete(message.id);
    if (message.error) reject(new Error(JSON.stringify(message.error)));
    else resolve(message.result);
  } else if (message.method === "Runtime.consoleAPICalled") {
    console.log(message.params.args.map((a) => a.value).join(" "));
  } else if (message.method === "Runtime.exceptionThrown") {
    console.log("page exception: " + JSON.stringify(message.params.exceptionDetails.exception?.description));
  }
});
// However the page behaves, the driver ends: the page's time plus a minute for the browser.
setTimeout(() => {
  console.error("page_shot: gave up");
  process.exit(1);
}, (Number(seconds) + 60) * 1000).unref();

socket.on("open", async () => {
  try {
    const { targetId } = await send("Target.createTarget", { url: "about:blank" });
    const { sessionId } = await send("Target.attachToTarget", { targetId, flatten: true });
    await send("Runtime.enable", {}, sessionId);
    await send("Page.enable", {}, sessionId);
    const viewport = async (arg) => {
      const m = arg.match(/^(\d+)x(\d+)(?:@([\d.]+))?(,touch)?$/);
      if (!m) throw new Error("viewport:WxH[@DPR][,touch], not " + arg);
      const [width, height, scale, touch] = [Number(m[1]), Number(m[2]), Number(m[3] || 1), Boolean(m[4])];
      await send("Emulation.setDeviceMetricsOverride",
                 { width, height, deviceScaleFactor: scale, mobile: touch,
                   screenOrientation: { type: width > height ? "landscapePrimary" : "portraitPrimary",
                                        angle: width > height ? 90 : 0 } }, sessionId);
      await send("Emulation.setTouchEmulationEnabled", { enabled: touch, maxTouchPoints: touch ? 5 : 1 }, sessionId);
    };
    // A place on the game's canvas, in the viewport's CSS pixels, wherever the page letterboxes it.
    const onCanvas = async (x, y) => {
      const { result } = await send("Runtime.evaluate", {
        expression: "(() => { const r = document.getElementById('canvas').getBoundingClientRect();" +
                    " return [r.left, r.top, r.width, r.height]; })()", returnByValue: true }, sessionId);
      const [left, top, width, height] = result.value;
      return { x: left + (x * width) / 1280, y: top + (y * height) / 720 };
    };
    const keyCodes = { Enter: 13, Escape: 27, Backspace: 8 };
    const sleep = (s) => new Promise((resolve) => setTimeout(resolve, s * 1000));
    await viewport("1280x720");
    let opened = false;
    for (const step of steps) {
      const [verb, ...rest] = step.split(":");
      const arg = rest.join(":");
      if (verb === "viewport") {
        await viewport(arg);
        continue;
      }
      if (!opened) {
        await send("Page.navigate", { url: pageUrl }, sessionId);
        opened = true;
      }
      if (verb === "wait") {
        await sleep(Number(arg));
      } else if (verb === "click") {
        const [x, y] = arg.split(",").map(Number);
        // A pointer comes to the place before it presses, as a real one does.
        for (const type of ["mouseMoved", "mousePressed", "mouseReleased"]) {
          await send("Input.dispatchMouseEvent", { type, x, y, button: "left", clickCount: 1 }, sessionId);
          await sleep(0.1);
        }
      } else if (verb === "tap" || verb === "drag") {
        const n = arg.split(",").map(Number);
        const from = await onCanvas(n[0], n[1]);
        const rest = n.length >= 6 ? { ...(await onCanvas(n[4], n[5])), id: 2 } : null;
        const touch = (type, ...points) => send("Input.dispatchTouchEvent", { type, touchPoints: points }, sessionId);
        let at = { ...from, id: 1 };
        await touch("touchStart", at);
        if (rest) await touch("touchStart", at, rest);
        const others = rest ? [rest] : [];
        if (verb === "drag") {
          // A finger's slide: a dozen moves over about a third of a second.
          const to = await onCanvas(n[2], n[3]);
          for (let i = 1; i <= 12; ++i) {
            await sleep(0.03);
            at = { x: from.x + ((to.x - from.x) * i) / 12, y: from.y + ((to.y - from.y) * i) / 12, id: 1 };
            await touch("touchMove", at, ...others);
          }
        }
        await sleep(0.08);
        if (rest) await touch("touchEnd", at);  // the resting finger lifts first
        await touch("touchEnd");
        await sleep(0.1);
      } else if (verb === "eval") {
        const { result, exceptionDetails } =
            await send("Runtime.evaluate", { expression: arg, returnByValue: true }, sessionId);
        if (exceptionDetails) throw new Error("eval: " + exceptionDetails.text);
        console.log("page_eval: " + JSON.stringify(result.value));
      } else if (verb === "back") {
        const { currentIndex, entries } = await send("Page.getNavigationHistory", {}, sessionId);
        if (currentIndex === 0) throw new Error("back: nothing to go back to");
        await send("Page.navigateToHistoryEntry", { entryId: entries[currentIndex - 1].id }, sessionId);
      } else if (verb === "type") {
        // Key by key, as a keyboard types: the page reads text from key presses, not from an edit.
        for (const ch of arg) {
          await send("Input.dispatchKeyEvent", { type: "keyDown", key: ch, text: ch }, sessionId);
          await send("Input.dispatchKeyEvent", { type: "keyUp", key: ch }, sessionId);
        }
      } else if (verb === "key") {
        for (const type of ["keyDown", "keyUp"])
          await send("Input.dispatchKeyEvent", { type, key: arg, code: arg, windowsVirtualKeyCode: keyCodes[arg] || 0 },
                     sessionId);
      } else if (verb === "reload") {
        await send("Page.reload", {}, sessionId);
      } else if (verb === "shot") {
        const { data } = await send("Page.captureScreenshot", { format: "png" }, sessionId);
        fs.writeFileSync(arg, Buffer.from(data, "base64"));
        console.log("page_shot: " + arg);
      } else {
        throw new Error("unknown step " + step);
      }
    }
    process.exit(0);
  } catch (error) {
    console.error("page_shot: " + error.message);
    process.exit(1);
  }
});
