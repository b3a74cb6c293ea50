// Opens a page in an already started headless Chromium through its DevTools socket, at a
// 1280x720 viewport, and plays the steps given in real time (a WebSocket game needs the real
// clock, which --virtual-time-budget does not give), printing the page's console lines:
//   wait:SECONDS   click:X,Y (viewport pixels)   type:TEXT   key:Enter   shot:FILE.png   reload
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
    await send("Emulation.setDeviceMetricsOverride",
               { width: 1280, height: 720, deviceScaleFactor: 1, mobile: false }, sessionId);
    await send("Page.navigate", { url: pageUrl }, sessionId);
    const sleep = (s) => new Promise((resolve) => setTimeout(resolve, s * 1000));
    for (const step of steps) {
      const [verb, ...rest] = step.split(":");
      const arg = rest.join(":");
      if (verb === "wait") {
        await sleep(Number(arg));
      } else if (verb === "click") {
        const [x, y] = arg.split(",").map(Number);
        // A pointer comes to the place before it presses, as a real one does.
        for (const type of ["mouseMoved", "mousePressed", "mouseReleased"]) {
          await send("Input.dispatchMouseEvent", { type, x, y, button: "left", clickCount: 1 }, sessionId);
          await sleep(0.1);
        }
      } else if (verb === "type") {
        // Key by key, as a keyboard types: the page reads text from key presses, not from an edit.
        for (const ch of arg) {
          await send("Input.dispatchKeyEvent", { type: "keyDown", key: ch, text: ch }, sessionId);
          await send("Input.dispatchKeyEvent", { type: "keyUp", key: ch }, sessionId);
        }
      } else if (verb === "key") {
        for (const type of ["keyDown", "keyUp"])
          await send("Input.dispatchKeyEvent", { type, key: arg, code: arg, windowsVirtualKeyCode: arg === "Enter" ? 13 : 0 },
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
