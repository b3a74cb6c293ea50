// Plays scripted scenes against tonk-server with the reference socket.io client and prints one
// JSON object with what it saw. Usage: node sio_client.js SCENE OPTIONS_JSON
// Every scene ends by itself: a watchdog exits with an error after `timeoutMs`.
'use strict';
const { io } = require('socket.io-client');
const crypto = require('crypto');
const http = require('http');

const scene = process.argv[2];
const opts = JSON.parse(process.argv[3] || '{}');
const base = `http://127.0.0.1:${opts.port}`;

const watchdog = setTimeout(() => finish({ error: `scene ${scene} timed out` }, 3), opts.timeoutMs || 20000);
const sockets = [];
function finish(result, code = 0) {
  clearTimeout(watchdog);
  for (const s of sockets) s.close();
  process.stdout.write(JSON.stringify(result) + '\n', () => process.exit(code));
}

function encrypt(text) {
  const c = crypto.createCipheriv(`aes-${opts.key.length * 8}-cbc`, Buffer.from(opts.key), Buffer.from(opts.iv));
  return Buffer.concat([c.update(text, 'utf8'), c.final()]).toString('base64');
}
function decrypt(text) {
  const d = crypto.createDecipheriv(`aes-${opts.key.length * 8}-cbc`, Buffer.from(opts.key), Buffer.from(opts.iv));
  return Buffer.concat([d.update(Buffer.from(text, 'base64')), d.final()]).toString('utf8');
}

// One connected player: `request(en, data)` resolves with the reply of that code; every "res"
// is also kept in `seen` so pushes can be awaited with `waitFor`.
function player() {
  return new Promise((resolve, reject) => {
    const socket = io(base, { transports: ['websocket'], reconnection: false, forceNew: true, timeout: 10000 });
    sockets.push(socket);
    const p = { socket, seen: [], waiters: [] };
    socket.on('res', (payload) => {
      const msg = opts.key && opts.encrypt ? JSON.parse(decrypt(payload.data)) : payload;
      p.seen.push(msg);
      p.waiters = p.waiters.filter((w) => !(w.test(msg) && (w.resolve(msg), true)));
    });
    p.waitFor = (test) => {
      const found = p.seen.find(test);
      if (found) return Promise.resolve(found);
      return new Promise((res) => p.waiters.push({ test, resolve: res }));
    };
    p.send = (en, data) => {
      const envelope = { en, data };
      socket.emit('req', opts.encrypt ? { data: encrypt(JSON.stringify(envelope)) } : envelope);
    };
    // Join requests are answered by the table snapshot "GT"; errors carry the request's code.
    p.request = (en, data) => {
      const already = p.seen.length;
      const answers = ['STAJ', 'MPR', 'JPR', 'RJT'].includes(en) ? [en, 'GT'] : [en];
      p.send(en, data);
      return p.waitFor((m) => answers.includes(m.en) && p.seen.indexOf(m) >= already);
    };
    socket.on('connect', () => resolve(p));
    socket.on('connect_error', (e) => reject(new Error('connect_error: ' + e.message)));
  });
}

const join = { bv: 10, ms: 2, mode: 'normal', manaa: 51, gameType: 'freePlay', isdrink: 0 };
const login = (p, fid, un) =>
  p.request('GL', { un, email: '', fid, ult: 'FB', det: 'android', DeviceId: 'd', SerialNumber: 'd', av: '1', iv: '1' });

const scenes = {
  // GET /config and GET / as text.
  async http() {
    const get = (path) => new Promise((res, rej) => {
      http.get(base + path, (r) => {
        let body = '';
        r.on('data', (c) => (body += c));
        r.on('end', () => res({ status: r.statusCode, body }));
      }).on('error', rej);
    });
    return { config: await get('/config'), root: await get('/'), missing: await get('/nothing') };
  },

  async login() {
    const p = await player();
    return { reply: await login(p, opts.fid, opts.un) };
  },

  // A private table by code: the creator sees the joiner arrive, a wrong code is refused,
  // and a leaver's "LT" reaches both.
  async privateTable() {
    const a = await player();
    const b = await player();
    await login(a, opts.fid + '-a', 'Alice');
    await login(b, opts.fid + '-b', 'Bob');
    const made = await a.request('MPR', { ...join, ms: 4 });
    const wrong = await b.request('JPR', { joinCode: 'NOPE00' });
    const joined = await b.request('JPR', { joinCode: made.data.joinCode.toLowerCase() });
    const jt = await a.waitFor((m) => m.en === 'JT');
    const left = await b.request('LT', {});
    const ltAtA = await a.waitFor((m) => m.en === 'LT');
    return { made, wrong, joined, jt, left, ltAtA };
  },

  // A public table with an empty seat gets a bot after the configured wait.
  async bot() {
    const p = await player();
    await login(p, opts.fid, 'Solo');
    const gt = await p.request('STAJ', { ...join, ms: 4 });
    const bots = [];
    while (bots.length < 3) bots.push(await p.waitFor((m) => m.en === 'JT' && !bots.includes(m)));
    return { gt, bots };
  },

  // Malformed requests are answered with errors and the connection stays usable.
  async bad() {
    const p = await player();
    const replies = [];
    const next = () => {
      const count = p.seen.length;
      return p.waitFor(() => p.seen.length > count).then(() => p.seen[p.seen.length - 1]);
    };
    const raw = async (payload) => {
      const r = next();
      p.socket.emit('req', payload);
      replies.push(await r);
    };
    await raw('not an object');
    await raw({ en: 'NOPE', data: {} });
    await raw({ data: {} });
    await raw({ en: 'MP', data: 'text' });
    await raw({ en: 'MP', data: { uid: 'x' } });  // before login
    await raw({ en: 'GL', data: { un: 'x' } });  // no fid
    await raw({ en: 'GL', data: { fid: 42 } });  // mistyped fid
    p.socket.emit('nonsense', { a: 1 });
    const hb = new Promise((res) => p.socket.once('hb', res));
    p.socket.emit('hb', {});
    const hbReply = await hb;
    const ok = await login(p, opts.fid, 'Still here');
    replies.push(await p.request('STAJ', { ...join, ms: 3 }));
    replies.push(await p.request('STAJ', { ...join, bv: 'ten' }));
    replies.push(await p.request('JPR', {}));
    replies.push(await p.request('LB', { type: 'nobody-knows' }));
    replies.push(await p.request('MP', { uid: 'no-such-player' }));
    replies.push(await p.request('RJT', { _id: ok.data._id, tbid: 'gone' }));
    const lb = await p.request('LB', { type: 'global' });
    return { replies, hbReply, ok, lb, connected: p.socket.connected };
  },

  // Below socket.io: a client that never answers pings is dropped, an oversized frame ends the
  // connection, and polling or an old protocol revision is refused at the door.
  async raw() {
    const WebSocket = require('ws');
    const url = `ws://127.0.0.1:${opts.port}/socket.io/?EIO=4&transport=websocket`;
    const session = (script) => new Promise((res) => {
      const ws = new WebSocket(url);
      const frames = [];
      ws.on('message', (data) => { frames.push(String(data)); script(ws, String(data)); });
      ws.on('close', (code) => res({ frames, code }));
      ws.on('error', (e) => res({ frames, error: String(e) }));
    });
    const silent = await session((ws, frame) => { if (frame[0] === '0') ws.send('40'); });
    const oversized = await session((ws, frame) => {
      if (frame[0] === '0') ws.send('42["req",' + JSON.stringify({ en: 'x'.repeat(opts.maxPayload + 10) }) + ']');
    });
    const status = (path) => new Promise((res, rej) => {
      http.get(base + path, (r) => { r.resume(); res(r.statusCode); }).on('error', rej);
    });
    return {
      silent,
      oversized,
      polling: await status('/socket.io/?EIO=4&transport=polling'),
      oldRevision: await status('/socket.io/?EIO=3&transport=websocket'),
    };
  },

  // Many players connect, log in and ask for a seat at once.
  async crowd() {
    const count = opts.count || 200;
    const results = await Promise.allSettled(Array.from({ length: count }, async (_, i) => {
      const p = await player();
      const gl = await login(p, `${opts.fid}-${i}`, `Player ${i}`);
      if (gl.status !== 'success') throw new Error('GL: ' + gl.message);
      const gt = await p.request('STAJ', { ...join, ms: i % 2 ? 2 : 4 });
      if (gt.en !== 'GT' || gt.status !== 'success') throw new Error('STAJ: ' + gt.message);
      return gt.data._id;
    }));
    const errors = results.filter((r) => r.status === 'rejected').map((r) => String(r.reason));
    const tables = new Set(results.filter((r) => r.status === 'fulfilled').map((r) => r.value));
    return { ok: count - errors.length, errors: errors.slice(0, 5), tables: tables.size };
  },
};

if (!scenes[scene]) finish({ error: `unknown scene ${scene}` }, 2);
else scenes[scene]().then((r) => finish(r), (e) => finish({ error: String(e && e.stack || e) }, 1));
