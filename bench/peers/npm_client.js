// The npm socket.io-client's side of the side-by-side round trip: one "hb" there and back, COUNT
// times after a warm-up, on one connection. Prints {"p50_us", "p99_us", "n"} as JSON.
// Usage: node npm_client.js URL COUNT   (URL like http://127.0.0.1:PORT)
'use strict';
const { io } = require('socket.io-client');

const [url, countText] = process.argv.slice(2);
const count = Number(countText) || 5000;
const warmUp = 200;

const watchdog = setTimeout(() => fail('timed out'), 120000);
function fail(message) {
  process.stderr.write(`npm_client: ${message}\n`);
  process.exit(1);
}

const socket = io(url, { transports: ['websocket'], reconnection: false, forceNew: true, timeout: 10000 });
socket.on('connect_error', (e) => fail(`cannot connect: ${e.message}`));
socket.on('disconnect', (reason) => fail(`disconnected: ${reason}`));

const samples = [];
let sent = 0n;
let done = 0;
socket.on('hb', () => {
  const took = Number(process.hrtime.bigint() - sent) / 1000;
  if (done++ >= warmUp) samples.push(took);
  if (done < warmUp + count) return next();
  clearTimeout(watchdog);
  samples.sort((a, b) => a - b);
  const at = (share) => samples[Math.min(samples.length - 1, Math.floor(share * samples.length))];
  process.stdout.write(JSON.stringify({ p50_us: at(0.5), p99_us: at(0.99), n: samples.length }) + '\n');
  socket.removeAllListeners('disconnect');
  socket.close();
  process.exit(0);
});
function next() {
  sent = process.hrtime.bigint();
  socket.emit('hb', {});
}
socket.on('connect', next);
