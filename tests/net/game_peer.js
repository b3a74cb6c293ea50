// A scripted game server for the connection tests: the encrypted configuration document on
// GET /config, a probe answer on GET /, and a socket.io endpoint that answers "GL", "RJT" and
// "hb". Options come as JSON in argv[2]; the loopback port is printed as "PORT <n>".
// Control from the test, over HTTP: GET /ctl/log (what arrived), /ctl/drop (disconnect every
// client), /ctl/stopPing (go quiet without closing), /ctl/tbid?value=T (table named in later "GL").
const http = require("http");
const crypto = require("crypto");
const { Server } = require("socket.io");

const opts = JSON.parse(process.argv[2] || "{}");
const key = Buffer.from(opts.key || "", "ascii");
const iv = Buffer.from(opts.iv || "", "ascii");
const cipherName = () => `aes-${key.length * 8}-cbc`;
const encrypt = (text) => {
  const c = crypto.createCipheriv(cipherName(), key, iv);
  return Buffer.concat([c.update(text, "utf8"), c.final()]).toString("base64");
};
const decrypt = (b64) => {
  const d = crypto.createDecipheriv(cipherName(), key, iv);
  return Buffer.concat([d.update(Buffer.from(b64, "base64")), d.final()]).toString("utf8");
};

const log = [];  // {event, envelope, raw, connection}
let connections = 0;
let configRequests = 0;
let tbid = opts.tbid;

const web = http.createServer((req, res) => {
  const url = new URL(req.url, "http://127.0.0.1");
  if (url.pathname.startsWith("/socket.io/")) return;  // socket.io answers these itself
  switch (url.pathname) {
    case "/": res.writeHead(200, { "Content-Type": "text/plain" }); res.end("tonk"); return;
    case "/config": {
      configRequests++;
      if (configRequests <= (opts.configFailures || 0)) { res.writeHead(503); res.end("busy"); return; }
      const doc = {
        host: "127.0.0.1", port: web.address().port, proto: "http",
        config: Object.assign({ STT: 12, RST: 6, NRT: 7, AV: "0.1", IV: "0.1", MMSFLAG: false }, opts.config || {}),
      };
      res.writeHead(200, { "Content-Type": "text/plain" });
      res.end(opts.plainConfig ? JSON.stringify(doc) : encrypt(JSON.stringify(doc)));
      return;
    }
    case "/ctl/log":
      res.writeHead(200, { "Content-Type": "application/json" });
      res.end(JSON.stringify({ log, connections, configRequests }));
      return;
    case "/ctl/drop":
      io.disconnectSockets(true);
      res.writeHead(200); res.end("dropped");
      return;
    case "/ctl/stopPing":
      for (const [, s] of io.of("/").sockets) {
        const conn = s.conn;
        clearTimeout(conn.pingIntervalTimer);
        clearTimeout(conn.pingTimeoutTimer);
        conn.pingIntervalTimer = { refresh() {} };
        conn.pingTimeoutTimer = null;
        conn.schedulePing = () => {};
        conn.resetPingTimeout = () => {};
      }
      opts.silent = true;
      res.writeHead(200); res.end("quiet");
      return;
    case "/ctl/tbid":
      tbid = url.searchParams.get("value") || undefined;
      res.writeHead(200); res.end("ok");
      return;
  }
  res.writeHead(404); res.end();
});

const io = new Server(web, {
  transports: ["websocket"],
  pingInterval: opts.pingInterval || 25000,
  pingTimeout: opts.pingTimeout || 20000,
});

io.on("connection", (socket) => {
  const connection = ++connections;
  const send = (envelope) =>
    socket.emit("res", opts.encrypt ? { data: encrypt(JSON.stringify(envelope)) } : envelope);

  socket.on("hb", (payload) => {
    log.push({ event: "hb", raw: payload, connection });
    if (!opts.silent) socket.emit("hb", {});
  });
  socket.on("req", (payload) => {
    let envelope = payload;
    if (opts.encrypt) {
      try { envelope = JSON.parse(decrypt(payload.data)); } catch (e) { envelope = { en: "?", error: String(e) }; }
    }
    log.push({ event: "req", envelope, raw: payload, connection });
    if (opts.silent) return;
    switch (envelope.en) {
      case "GL": {
        const data = { _id: "p-" + (envelope.data.fid || "anon"), un: envelope.data.un || "guest", Chips: 5000, Coins: 7, fid: envelope.data.fid };
        if (tbid !== undefined) data.tbid = tbid;
        send({ en: "GL", status: "success", message: "", data });
        break;
      }
      case "RJT": send({ en: "GT", status: "success", data: { tbid: envelope.data.tbid } }); break;
      case "ERR": send({ en: "ERR", status: "error", message: "Refused" }); break;
      default: send({ en: envelope.en, status: "success", data: envelope.data });
    }
  });
});

web.listen(0, "127.0.0.1", () => process.stdout.write(`PORT ${web.address().port}\n`));
process.on("SIGTERM", () => process.exit(0));
