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

// ---- the loading bar: the packed files and the game, one bar for both, in bytes of the files
// as they arrive unpacked (the browser unpacks a gzipped answer as it comes; its Content-Length
// counts it packed). emscripten knows the packed files' size; the build writes the game's here.
var wasmBytes = Number("@TONK_WASM_BYTES@") || 0;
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

// The game compiles while it arrives, as emscripten's own loader does it, through a stream that
// counts the bytes for the bar on their way.
function fetchGame(imports, instantiated) {
  fetch("tonk-client.wasm", { credentials: "same-origin" }).then(function (response) {
    if (!response.ok) throw new Error("HTTP " + response.status);
    var packed = response.headers.get("Content-Encoding");
    var total = wasmBytes || (packed ? 0 : Number(response.headers.get("Content-Length")) || 0);
    var reader = response.body.getReader();
    var loaded = 0;
    var counted = new ReadableStream({
      pull: function (controller) {
        return reader.read().then(function (chunk) {
          if (chunk.done) {
            downloads.wasm = { loaded: loaded, total: loaded };
            showProgress();
            page.status.textContent = "Starting…";
            controller.close();
            return;
          }
          loaded += chunk.value.byteLength;
          downloads.wasm = { loaded: loaded, total: Math.max(total, loaded) };
          showProgress();
          controller.enqueue(chunk.value);
        });
      }
    });
    return WebAssembly.instantiateStreaming(
        new Response(counted, { headers: { "Content-Type": "application/wasm" } }), imports);
  }).then(function (result) {
    instantiated(result.instance, result.module);
  }, function (error) { loadFailed("tonk-client.wasm: " + error.message); });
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
function pressEscape() { pressKey("Escape", 27); }
// A key press made up for the game: SDL listens on the window and reads the key's code (and a
// typed character's code), which a made-up event does not carry unless given.
function keyEvent(type, init, code) {
  init.bubbles = true;
  init.cancelable = true;
  var e = new KeyboardEvent(type, init);
  Object.defineProperty(e, type === "keypress" ? "charCode" : "keyCode", { value: code });
  Object.defineProperty(e, "which", { value: code });
  window.dispatchEvent(e);
}
function pressKey(key, code) {
  keyEvent("keydown", { key: key, code: key }, code);
  keyEvent("keyup", { key: key, code: key }, code);
}
function typeText(text) {
  Array.from(text).forEach(function (ch) { keyEvent("keypress", { key: ch }, ch.codePointAt(0)); });
}

// ---- a phone's keyboard: it shows for a focused text element of the page, so while one of the
// game's text fields has the focus (the game says so through Module.screenKeyboard) a field of
// the page out of sight takes it, and what the phone's keyboard types there goes to the game as
// key presses. A real keyboard's keys already reach the game from the window, so the field
// refuses them. The field holds one space, so a backspace always has something to delete.
var keys = document.getElementById("keys");
var keyboardWanted = false;
function resetKeys() {
  keys.value = " ";
  keys.setSelectionRange(1, 1);
}
Module.screenKeyboard = function (shown) {
  keyboardWanted = shown;
  if (shown) {
    resetKeys();
    keys.focus({ preventScroll: true });
  } else if (document.activeElement === keys) {
    keys.blur();
  }
};
keys.addEventListener("keydown", function (e) {
  if (e.keyCode !== 229 && e.key.length > 1) e.preventDefault();  // Backspace, Enter, arrows, ...
});
keys.addEventListener("keypress", function (e) { e.preventDefault(); });
function passTyping() {
  if (keys.value.length === 0) pressKey("Backspace", 8);
  else typeText(keys.value.charAt(0) === " " ? keys.value.slice(1) : keys.value);
  resetKeys();
}
// A word being composed (a phone's suggestions) goes over once it is done.
keys.addEventListener("input", function (e) { if (!e.isComposing) passTyping(); });
keys.addEventListener("compositionend", passTyping);
// A player who put the keyboard away gets it back with the next touch while a field has the focus.
document.addEventListener("touchend", function () {
  if (keyboardWanted && document.activeElement !== keys) keys.focus({ preventScroll: true });
}, true);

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
