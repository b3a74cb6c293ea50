// A socket.io peer for the socket client's tests. Options come as JSON in argv[2]; the chosen
// loopback port is printed as "PORT <n>". Test commands arrive as the "cmd" event.
const http = require("http");
const https = require("https");
const fs = require("fs");
const { Server } = require("socket.io");

const opts = JSON.parse(process.argv[2] || "{}");
const web = opts.tls
  ? https.createServer({ key: fs.readFileSync(opts.tls.key), cert: fs.readFileSync(opts.tls.cert) })
  : http.createServer();
const io = new Server(web, {
  transports: ["websocket"],
  pingInterval: opts.pingInterval || 25000,
  pingTimeout: opts.pingTimeout || 20000,
  maxHttpBufferSize: opts.maxPayload || 1e6,
});

if (opts.refuse) io.use((socket, next) => next(new Error(opts.refuse)));

io.on("connection", (socket) => {
  let pongs = 0;
  let received = 0;
  socket.conn.on("packet", (p) => { if (p.type === "pong") pongs++; });

  socket.on("req", (msg) => {
    received++;
    socket.emit("res", { en: msg && msg.en, status: "success", data: msg && msg.data });
  });
  socket.on("hb", () => socket.emit("hb", {}));

  socket.on("cmd", (c) => {
    switch (c.do) {
      case "stats": socket.emit("res", { en: "stats", pongs, received }); break;
      case "big": socket.emit("res", { en: "big", data: "x".repeat(c.bytes) }); break;
      case "drop": socket.disconnect(true); break;
      case "closeEio": socket.conn.sendPacket("close"); break;
      case "badJson": socket.conn.send("2not json"); break;
      // An event nested c.levels deep: c.open that many times, c.inner, then c.close as often.
      case "deep":
        socket.conn.send('2["res",' + c.open.repeat(c.levels) + (c.inner || "") + c.close.repeat(c.levels) + "]");
        break;
      case "kill": process.exit(0); break;
      case "stopPing": {
        // The server goes quiet but keeps the connection: no more pings, no timeout on our side.
        const conn = socket.conn;
        clearTimeout(conn.pingIntervalTimer);
        clearTimeout(conn.pingTimeoutTimer);
        conn.pingIntervalTimer = { refresh() {} };
        conn.pingTimeoutTimer = null;
        conn.schedulePing = () => {};
        conn.resetPingTimeout = () => {};
        break;
      }
      case "freeze": { const end = Date.now() + c.ms; while (Date.now() < end) {} break; }
    }
  });
});

web.listen(0, "127.0.0.1", () => process.stdout.write(`PORT ${web.address().port}\n`));
process.on("SIGTERM", () => process.exit(0));
