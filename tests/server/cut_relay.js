// A loopback relay in front of tonk-server that cuts its connections at random moments, as a
// server closing its sockets would. argv[2] is JSON: {"target": port, "connections": n,
// "cuts": n, "minMs": ms, "maxMs": ms, "countFile": path, "armFile": path, "tapFile": path}. It
// prints "PORT <n>"; once armFile exists and `connections` connections are up it waits a random
// minMs..maxMs and closes all of them, both sides, and writes the number of cuts so far to
// countFile; after `cuts` cuts (0: none) it only relays.
// With tapFile it also reads the WebSocket frames passing through and appends one JSON line per
// request and reply: {"t": ms since the epoch, "conn": n, "dir": "up" (to the server) or "down",
// "en", "un"} ("un" for a login), and {"t", "conn", "dir": "open"} when a connection to the server
// is up, so a test can tell where the time between two messages went.
'use strict';
const fs = require('fs');
const net = require('net');

const o = JSON.parse(process.argv[2] || '{}');
const open = new Set();
let done = 0;
let timer = null;
let connections = 0;

function now() {
  return performance.timeOrigin + performance.now();
}

function tap(entry) {
  if (o.tapFile) fs.appendFileSync(o.tapFile, JSON.stringify({ t: now(), ...entry }) + '\n');
}

// Socket.IO events inside one direction of a WebSocket connection, after its HTTP upgrade.
function frameReader(conn, dir) {
  let buffer = Buffer.alloc(0);
  let upgraded = false;
  let message = [];
  return (chunk) => {
    buffer = Buffer.concat([buffer, chunk]);
    if (!upgraded) {
      const end = buffer.indexOf('\r\n\r\n');
      if (end < 0) return;
      buffer = buffer.subarray(end + 4);
      upgraded = true;
    }
    for (;;) {
      if (buffer.length < 2) return;
      const fin = (buffer[0] & 0x80) !== 0;
      const opcode = buffer[0] & 0x0f;
      const masked = (buffer[1] & 0x80) !== 0;
      let length = buffer[1] & 0x7f;
      let at = 2;
      if (length === 126) {
        if (buffer.length < 4) return;
        length = buffer.readUInt16BE(2);
        at = 4;
      } else if (length === 127) {
        if (buffer.length < 10) return;
        length = Number(buffer.readBigUInt64BE(2));
        at = 10;
      }
      const mask = masked ? buffer.subarray(at, at + 4) : null;
      if (masked) at += 4;
      if (buffer.length < at + length) return;
      const payload = Buffer.from(buffer.subarray(at, at + length));
      buffer = buffer.subarray(at + length);
      if (mask) for (let i = 0; i < payload.length; i += 1) payload[i] ^= mask[i % 4];
      if (opcode === 1 || opcode === 0) message.push(payload);
      if (fin && (opcode === 1 || opcode === 0)) {
        report(conn, dir, Buffer.concat(message).toString('utf8'));
        message = [];
      }
    }
  };
}

// An Engine.IO message carrying a Socket.IO event: 4 2 [name, payload].
function report(conn, dir, text) {
  if (!text.startsWith('42')) return;
  let event;
  try {
    event = JSON.parse(text.slice(2));
  } catch (e) {
    return;
  }
  const body = Array.isArray(event) && event[1] && typeof event[1] === 'object' ? event[1] : {};
  if (typeof body.en !== 'string') return;
  const entry = { conn, dir, en: body.en };
  if (body.data && typeof body.data.un === 'string') entry.un = body.data.un;
  tap(entry);
}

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
  const conn = (connections += 1);
  const upstream = net.connect(o.target, '127.0.0.1');
  const pair = [client, upstream];
  client.pipe(upstream);
  upstream.pipe(client);
  if (o.tapFile) {
    client.on('data', frameReader(conn, 'up'));
    upstream.on('data', frameReader(conn, 'down'));
  }
  const close = () => {
    open.delete(pair);
    pair.forEach((s) => s.destroy());
  };
  client.on('error', close).on('close', close);
  upstream.on('error', close).on('close', close);
  upstream.on('connect', () => {
    tap({ conn, dir: 'open' });
    open.add(pair);
    armCut();
  });
});
relay.listen(0, '127.0.0.1', () => process.stdout.write(`PORT ${relay.address().port}\n`));
