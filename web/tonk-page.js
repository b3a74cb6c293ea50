// The page's side of the module: where the program's lines go, the loading bar, and the
// moment the bar gives way to the game's own splash. Kept out of the HTML, so a
// Content-Security-Policy needs no inline script.
// The program's lines go to the console and into the page, where a headless browser reads them.
function show(line) {
  document.getElementById("log").textContent += line + "\n";
  console.log(line);
}
// A long press on the canvas is the game's, not the browser's menu.
document.getElementById("canvas").addEventListener("contextmenu", function (e) { e.preventDefault(); });
var Module = {
  canvas: document.getElementById("canvas"),
  print: show,
  printErr: show,
  // emscripten reports the packed files' download as "Downloading data... (done/total)".
  setStatus: function (text) {
    var m = text.match(/\((\d+(?:\.\d+)?)\/(\d+)\)/);
    if (m) document.getElementById("fill").style.width = (100 * m[1] / m[2]) + "%";
  },
  // The files are in: the game's own splash takes over from the bar.
  onFilesReady: function () { document.getElementById("loading").style.display = "none"; }
};
