// The page's side of the module: where the program's lines go, the loading bar over both
// downloads, the moment the bar gives way to the game's own splash, and what a browser keeps
// for itself until a player's gesture (sound, the back button), the full-screen button. Kept out
// of the HTML, so a Content-Security-Policy needs no inline script.
"use strict";
var page = {
  canvas: document.getElementById("canvas"),
  status: document.getElementById("status"),
  fill: document.getElementById("fill"),
  fullscreen: document.getElementById("fullscreen")
};

// The program's lines go to the console and into the page, where a headless browser reads them.
function show(line) {
  document.getElementById("log").textContent += line + "\n";
  console.log(line);
}

// A long press on the canvas is the game's, not the browser's menu.
page.canvas.addEventListener("contextmenu", function (e) { e.preventDefault(); });

// ---- the loading bar: the packed files and the game, in bytes on the wire as the browser counts
// them (compressed when the server compressed them), one bar for both.
var downloads = { data: null, wasm: null };
function showProgress() {
  if (!downloads.data || !downloads.wasm) return;  // the share is known once both have a size
  var done = downloads.data.loaded + downloads.wasm.loaded;
  var total = downloads.data.total + downloads.wasm.total;
  if (total > 0) page.fill.style.width = Math.min(100, (100 * done) / total) + "%";
}
function loadFailed(what) {
  page.status.textContent = "The game could not load (" + what + "). Check the connection and reload.";
}

// The game through XMLHttpRequest rather than emscripten's streaming fetch: its progress counts
// the bytes on the wire against Content-Length, where a fetch's stream counts them unpacked.
function fetchGame(imports, instantiated) {
  var request = new XMLHttpRequest();
  request.open("GET", "tonk-client.wasm");
  request.responseType = "arraybuffer";
  request.onprogress = function (e) {
    if (!e.lengthComputable) return;
    downloads.wasm = { loaded: e.loaded, total: e.total };
    showProgress();
  };
  request.onload = function () {
    if (request.status !== 200) return loadFailed("tonk-client.wasm: HTTP " + request.status);
    var size = request.response.byteLength;
    if (!downloads.wasm) downloads.wasm = { loaded: size, total: size };
    downloads.wasm.loaded = downloads.wasm.total;
    showProgress();
    page.status.textContent = "Starting…";
    WebAssembly.instantiate(request.response, imports).then(function (result) {
      instantiated(result.instance, result.module);
    }, function (error) { loadFailed("tonk-client.wasm: " + error); });
  };
  request.onerror = function () { loadFailed("tonk-client.wasm: no answer"); };
  request.send();
  return {};  // the exports come later, through instantiated
}

var started = false;  // the program runs: the history entry may be added
var Module = {
  canvas: page.canvas,
  print: show,
  printErr: show,
  instantiateWasm: fetchGame,
  // emscripten reports the packed files' download as "Downloading data... (done/total)".
  setStatus: function (text) {
    var m = text.match(/^Downloading data\.\.\. \((\d+)\/(\d+)\)/);
    if (!m) return;
    downloads.data = { loaded: Number(m[1]), total: Number(m[2]) };
    showProgress();
  },
  // The files are in: the game's own splash takes over from the bar.
  onFilesReady: function () {
    document.getElementById("loading").style.display = "none";
    started = true;
  }
};

// ---- what waits for the player's first touch or key. Browsers start sound only after a gesture
// (and count a touch's end, not its start, as one), and keep an entry a page adds to the history
// only if a gesture came first. Each gesture looks again: a phone may suspend the sound while
// the page is hidden, and a back press spends the entry.
function onGesture() {
  var audio = Module["SDL2"] && Module["SDL2"].audioContext;
  if (audio && audio.state === "suspended") audio.resume();
  holdBack();
}
["pointerup", "touchend", "mousedown", "keydown"].forEach(function (type) {
  document.addEventListener(type, onGesture, true);
});

// ---- the browser's back (button, gesture, a phone's back key) is the game's back key, as
// Escape is: an entry of our own in the history takes it, the game hears Escape, and the next
// gesture puts the entry back. Two presses with no touch between still leave the page, as the
// browser wants it.
var backHeld = Boolean(history.state && history.state.tonkBack);
function holdBack() {
  if (backHeld || !started) return;
  history.pushState({ tonkBack: true }, "");
  backHeld = true;
}
window.addEventListener("popstate", function () {
  if (!backHeld) return;
  backHeld = false;
  pressEscape();
});
// SDL reads the key's code, which a made-up event does not carry unless given.
function pressEscape() {
  ["keydown", "keyup"].forEach(function (type) {
    var e = new KeyboardEvent(type, { key: "Escape", code: "Escape", bubbles: true, cancelable: true });
    Object.defineProperty(e, "keyCode", { value: 27 });
    Object.defineProperty(e, "which", { value: 27 });
    window.dispatchEvent(e);
  });
}

// ---- full screen: a page button, since a browser grants it only inside the handler of the
// player's own click, which the game's frame (drawn later, on the animation frame) is not. It
// shows where a bar beside the canvas has room for it and the browser offers full screen; leaving
// full screen (Escape, the back gesture) only gives the browser's bars back.
function fullscreenElement() { return document.fullscreenElement || document.webkitFullscreenElement; }
function placeFullscreenButton() {
  var enabled = document.fullscreenEnabled || document.webkitFullscreenEnabled;
  var rect = page.canvas.getBoundingClientRect();
  var bar = Math.max(window.innerWidth - rect.right, rect.top);
  page.fullscreen.hidden = !enabled || Boolean(fullscreenElement()) || bar < 56;
}
page.fullscreen.addEventListener("click", function () {
  var root = document.documentElement;
  var request = root.requestFullscreen || root.webkitRequestFullscreen;
  var asked = request && request.call(root, { navigationUI: "hide" });
  // Held sideways in full screen, a phone stops asking to turn (where the browser allows a lock).
  if (asked && asked.then) asked.then(function () {
    if (screen.orientation && screen.orientation.lock) screen.orientation.lock("landscape").catch(function () {});
  }, function () {});
  page.canvas.focus();
});
["resize", "fullscreenchange", "webkitfullscreenchange"].forEach(function (type) {
  (type === "resize" ? window : document).addEventListener(type, placeFullscreenButton);
});
placeFullscreenButton();
