// Runs inside the module before main: the player's preferences live in the browser's IndexedDB
// (mounted where the program keeps its preference file, read back before main starts and
// written back after each change), the page's query picks the program's options and server,
// then main runs. A damaged or missing store reads as an empty folder, and the program's own
// rule gives the defaults.
Module["preRun"] = Module["preRun"] || [];
Module["preRun"].push(function () {
  var prefsDir = "/prefs";
  FS.mkdirTree(prefsDir);
  FS.mount(IDBFS, {}, prefsDir);
  addRunDependency("tonk-prefs");
  FS.syncfs(true, function (error) {
    if (error) err("preferences: the browser's store could not be read (" + error + "); defaults used");
    removeRunDependency("tonk-prefs");
  });
});

Module["onRuntimeInitialized"] = function () {
  var prefsDir = "/prefs";
  var query = new URLSearchParams(location.search);
  // Served by tonk-server (at /play/): its own origin; opened from elsewhere: ?server=, else the
  // local server's default address.
  var server = query.get("server") || (location.pathname.indexOf("/play/") === 0 ? location.origin
                                                                                   : "http://127.0.0.1:24760");
  server = server.replace(/\/+$/, "");
  var socket = server.replace(/^http/, "ws") + "/socket.io/?EIO=4&transport=websocket";
  var settings = JSON.parse(FS.readFile("/tonk/app/settings.default.json", { encoding: "utf8" }));
  settings.chooseServer = [server + "/config", server + "/config", server + "/config"];
  settings.serverURL = [socket, "", ""];
  settings._internetCheckUrl = server + "/";
  if (query.get("debug") === "1") settings.isDebugLog = true;
  // A page has no settings file of its own to name a player in: ?name= signs in as that player
  // at once (the settings' fixed profile), and ?bot=1, which needs one as the native --bot does,
  // plays as "Web Bot" when no name is given. ?lobby=A,B,C is the settings' lobbyScript; a bot
  // given none sits at a free two-seat express table, so that ?bot=1 alone plays.
  var name = query.get("name") || (query.get("bot") === "1" ? "Web Bot" : "");
  if (name) {
    var account = name.toLowerCase().replace(/[^a-z0-9]+/g, ".").replace(/^\.|\.$/g, "") || "player";
    settings.socialLoginProfile = { name: name, email: account + "@example.org", autoSignIn: true };
  }
  var lobby = query.get("lobby") || (query.get("bot") === "1" ? "FreePlay,2,express,bet0" : "");
  if (lobby) settings.lobbyScript = lobby.split(",").filter(Boolean);
  FS.writeFile("/tonk/web-settings.json", JSON.stringify(settings));

  var args = ["--settings", "/tonk/web-settings.json", "--prefs-dir", prefsDir];
  ["bot", "gallery"].forEach(function (flag) {
    if (query.get(flag) === "1") args.push("--" + flag);
  });
  ["games", "bot-think", "table-demo", "after", "after-event"].forEach(function (option) {
    if (query.has(option)) args.push("--" + option, query.get(option));
  });

  // The program writes its preference file whole (temporary file, rename); each new one is
  // copied to IndexedDB soon after, at most one copy at a time.
  var saving = false;
  var lastSaved = 0;
  setInterval(function () {
    var stat;
    try { stat = FS.stat(prefsDir + "/prefs.json"); } catch (e) { return; }
    var changed = stat.mtime.getTime();
    if (saving || changed === lastSaved) return;
    saving = true;
    FS.syncfs(false, function (error) {
      saving = false;
      if (error) err("preferences: the browser's store could not be written (" + error + ")");
      else lastSaved = changed;
    });
  }, 1000);

  if (Module["onFilesReady"]) Module["onFilesReady"]();
  Module["callMain"](args);
};
