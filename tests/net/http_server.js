// A tiny HTTP(S) peer for the GET tests (options as JSON in argv[2]); prints "PORT <n>" once listening on loopback.
const http = require("http");
const https = require("https");
const fs = require("fs");

const opts = JSON.parse(process.argv[2] || "{}");
const handler = (req, res) => {
  switch (req.url) {
    case "/ok": res.writeHead(200, { "Content-Type": "text/plain" }); res.end("hello config"); break;
    case "/missing": res.writeHead(404); res.end("not here"); break;
    case "/fail": res.writeHead(500); res.end("broken"); break;
    case "/big": res.writeHead(200); res.end("y".repeat(100000)); break;
    case "/redirect": res.writeHead(302, { Location: "/ok" }); res.end(); break;
    case "/slow": break;  // never answers
    default: res.writeHead(404); res.end();
  }
};
const web = opts.tls
  ? https.createServer({ key: fs.readFileSync(opts.tls.key), cert: fs.readFileSync(opts.tls.cert) }, handler)
  : http.createServer(handler);
web.listen(0, "127.0.0.1", () => process.stdout.write(`PORT ${web.address().port}\n`));
process.on("SIGTERM", () => process.exit(0));
