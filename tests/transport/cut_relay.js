// A loopback relay in front of tonk-server that cuts its connections at random moments, as a
// server closing its sockets would. argv[2] is JSON: {"target": port, "connections": n,
// "cuts": n, "minMs": ms, "maxMs": ms, "countFile": path, "armFile": path}. It prints "PORT <n>";
// once armFile exists and `connections` connections are up it waits a random minMs..maxMs and
// closes all of them, both sides, and writes the number of cuts so far to countFile; after `cuts`
// cuts it only relays.
'use strict';
const fs = require('fs');
const net = require('net');

const o = JSON.parse(process.argv[2] || '{}');
const open = new Set();
let done = 0;
let timer = null;

function armCut() {
  if (timer || done >= o.cuts || open.size < o.connections) return;
  if (o.armFile && !fs.existsSync(o.armFile)) {
    timer = setTimeout(() => {
      timer = null;
      armCut();
    }, 200);
    return;
  }
  timer = setTimeout(() => {
    timer = null;
    if (open.size < o.connections) {
      armCut();
      return;
    }
    for (const pair of open) pair.forEach((s) => s.destroy());
    open.clear();
    done += 1;
    fs.writeFileSync(o.countFile, String(done));
  }, o.minMs + Math.random() * (o.maxMs - o.minMs));
}

const relay = net.createServer((client) => {
  const upstream = net.connect(o.target, '127.0.0.1');
  const pair = [client, upstream];
  client.pipe(upstream);
  upstream.pipe(client);
  const close = () => {
    open.delete(pair);
    pair.forEach((s) => s.destroy());
  };
  client.on('error', close).on('close', close);
  upstream.on('error', close).on('close', close);
  upstream.on('connect', () => {
    open.add(pair);
    armCut();
  });
});
relay.listen(0, '127.0.0.1', () => process.stdout.write(`PORT ${relay.address().port}\n`));
