// Plays scripted scenes against tonk-server with the reference socket.io client and prints one
// JSON object with what it saw. Usage: node sio_client.js SCENE OPTIONS_JSON
// Every scene ends by itself: a watchdog exits with an error after `timeoutMs`.
'use strict';
const { io } = require('socket.io-client');
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const https = require('https');

const scene = process.argv[2];
const opts = JSON.parse(process.argv[3] || '{}');
// With `ca` (a PEM file) the server speaks TLS and that authority is the only one trusted.
const tls = opts.ca ? { ca: fs.readFileSync(opts.ca) } : {};
const base = `${opts.ca ? 'https' : 'http'}://127.0.0.1:${opts.port}`;
const get = (url, done) => (opts.ca ? https : http).get(url, tls, done);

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
// is also kept in `seen` so pushes can be awaited with `waitFor`. `connect()` drops the socket
// (if any) and opens a new one, as a phone that lost its connection does.
function player() {
  const p = { seen: [], waiters: [] };
  p.connect = () => new Promise((resolve, reject) => {
    if (p.socket) p.socket.close();
    const socket = io(base, { transports: ['websocket'], reconnection: false, forceNew: true, timeout: 10000, ...tls });
    sockets.push(socket);
    p.socket = socket;
    socket.on('res', (payload) => {
      const msg = opts.key && opts.encrypt ? JSON.parse(decrypt(payload.data)) : payload;
      p.seen.push(msg);
      if (p.onMessage) p.onMessage(msg);
      p.waiters = p.waiters.filter((w) => !(w.test(msg) && (w.resolve(msg), true)));
    });
    socket.on('connect', () => resolve(p));
    socket.on('connect_error', (e) => reject(new Error('connect_error: ' + e.message)));
  });
  p.waitFor = (test) => {
    const found = p.seen.find(test);
    if (found) return Promise.resolve(found);
    return new Promise((res) => p.waiters.push({ test, resolve: res }));
  };
  p.send = (en, data) => {
    const envelope = { en, data };
    p.socket.emit('req', opts.encrypt ? { data: encrypt(JSON.stringify(envelope)) } : envelope);
  };
  // Join requests are answered by the table snapshot "GT"; errors carry the request's code.
  p.request = (en, data) => {
    const already = p.seen.length;
    const answers = ['STAJ', 'MPR', 'JPR', 'RJT'].includes(en) ? [en, 'GT'] : [en];
    p.send(en, data);
    return p.waitFor((m) => answers.includes(m.en) && p.seen.indexOf(m) >= already);
  };
  return p.connect();
}

const join = { bv: 10, ms: 2, mode: 'normal', manaa: 51, gameType: 'freePlay', isdrink: 0 };
const login = (p, fid, un) =>
  p.request('GL', { un, email: '', fid, ult: 'FB', det: 'android', DeviceId: 'd', SerialNumber: 'd', av: '1', iv: '1' });

const scenes = {
  // Whole games by protocol: every player draws from the closed deck and gives up its highest
  // card until "WD". Options: players, terms, refuse (bad requests at the first turn), idle (the
  // player that lets its first turn after the first time out before drawing), idleAfterDraw (the
  // player that draws once and then lets the time run out), stopAfterDraw (end the scene in the
  // middle of a turn, after a draw), resume (log in again, "RJT" and play on), rejoinOn (codes:
  // when each first arrives, player 1 drops its connection, logs in on a new one and rejoins).
  async game() {
    const count = opts.players || 2;
    const value = (c) => { const [, suit, rank] = c.split('-'); return suit === 'j' ? 0 : Number(rank); };
    const highest = (hand) => hand.reduce((a, b) => (value(b) > value(a) ? b : a));
    const players = [];
    for (let i = 0; i < count; i++) players.push(await player());
    const gl = [];
    for (let i = 0; i < count; i++) gl.push(await login(players[i], `${opts.fid}-${i}`, `P${i}`));
    let finish;
    const done = new Promise((res) => (finish = res));
    const result = { errors: [], refusals: [], tut: [], rounds: 0, chips: {}, wd: null, gts: {}, rejoins: [] };
    let refusing = !!opts.refuse;
    // On resuming, every player first takes the snapshot of the restored table: a move by one
    // before another's rejoin arrives would show the later one a table that already moved on.
    let holding = !!opts.resume;
    let idle = opts.idle;
    let idleAfterDraw = opts.idleAfterDraw;
    const rejoinOn = new Set(opts.rejoinOn || []);
    const rejoining = [];
    players.forEach((p, i) => {
      p.id = gl[i].data._id;
      p.hand = [];
      p.si = -1;
      p.drawn = false;
      const remove = (c) => { const k = p.hand.indexOf(c); if (k >= 0) p.hand.splice(k, 1); };
      const discard = () => p.send('TCD', { c: highest(p.hand) });
      const mine = (m) => m.data && m.data.si === p.si;
      const refuse = async (list) => {
        refusing = false;
        p.expectErrors = true;
        for (const [en, data] of list) result.refusals.push({ sent: en, reply: await p.request(en, data) });
        p.expectErrors = false;
      };
      const takeTurn = async (first) => {
        if (refusing) {
          await refuse([['TCD', { c: '9-x-9' }], ['SPRD', { meld: p.hand.slice(0, 3), points: 999 }],
            ['HIT', { c: p.hand[0], hitIndex: 42 }], ['selectPlayCheck', { status: 'play' }]]);
        }
        if (first) discard(); else p.send('PPC', {});
      };
      const rejoin = async (why) => {
        await p.connect();
        const again = await login(p, `${opts.fid}-${i}`, `P${i}`);
        const gt = await p.request('RJT', { _id: p.id, tbid: again.data.tbid });
        result.rejoins.push({ on: why, tbid: again.data.tbid, gt: gt.data });
      };
      p.onMessage = (m) => {
        if (m.status === 'error') {
          if (!p.expectErrors) result.errors.push(m);
          return;
        }
        const d = m.data || {};
        if (i === 1 && rejoinOn.has(m.en)) {
          // Gone before this arrives: what follows comes from the snapshot.
          rejoinOn.delete(m.en);
          rejoining.push(rejoin(m.en));
          return;
        }
        switch (m.en) {
          case 'GT': {
            const me = d.pi.find((e) => e.ui._id === p.id);
            p.si = me.ui.si;
            if (!result.gts[i]) result.gts[i] = d;
            if (['StartDealingCard', 'CheckPlay', 'RoundStarted'].includes(d.tst)) p.hand = me.cards.slice();
            p.playFrom = () => {
              if (d.tst === 'CheckPlay' && d.tos === p.si) p.send('selectPlayCheck', { status: 'play' });
              if (d.tst === 'RoundStarted' && d.tos === p.si) {
                p.drawn = me.s === 'PPC';
                if (p.drawn) discard(); else p.send('PPC', {});
              }
            };
            if (!holding) p.playFrom();
            break;
          }
          case 'SDC': {
            const dealt = d.s.find((e) => e.si === p.si);  // none for a player out of the game
            p.hand = dealt ? dealt.cards.slice() : [];
            break;
          }
          case 'CPT': if (d.nt === p.si) p.send('selectPlayCheck', { status: 'play' }); break;
          case 'UTS':
            if (d.nt !== p.si) break;
            p.drawn = d.isFirstTurn === 1;
            if (idle === i && !p.drawn) { idle = undefined; break; }
            takeTurn(p.drawn);
            break;
          case 'PPC': case 'PTC':
            if (!mine(m)) break;
            p.hand.push(d.c);
            p.drawn = true;
            if (opts.stopAfterDraw) {
              result.stopped = { si: p.si, hand: p.hand, tbid: gl[i].data.tbid };
              finish();
            } else if (idleAfterDraw === i) {
              idleAfterDraw = undefined;
            } else {
              discard();
            }
            break;
          case 'TCD': if (mine(m)) { remove(d.c); p.drawn = false; } break;
          case 'TUT':
            if (!mine(m)) break;
            result.tut.push({ player: i, si: d.si, ctth: d.ctth, drawn: p.drawn, held: p.hand.includes(d.ctth) });
            remove(d.ctth);
            p.drawn = false;
            result.tut[result.tut.length - 1].cardsLeft = p.hand.length;
            break;
          case 'SPRD': if (mine(m)) d.meld.forEach(remove); break;
          case 'HIT': if (mine(m)) remove(d.c); break;
          case 'CANCEL_LAYOFF': if (mine(m)) d.release_layoff.forEach((s) => p.hand.push(...s)); break;
          case 'roundResult': if (i === 0) result.rounds++; break;
          case 'UC': result.chips[i] = d.Chips; break;
          // The balances ("UC") follow the winner's declaration; a rejoin under way ends first.
          case 'WD':
            if (i === 0) {
              result.wd = d;
              setTimeout(() => Promise.all(rejoining).then(finish), 300);
            }
            break;
          default: break;
        }
      };
    });
    if (opts.resume) {
      for (let i = 0; i < count; i++) if (!gl[i].data.tbid) throw new Error('no table to rejoin');
      await Promise.all(players.map((p, i) => p.request('RJT', { _id: p.id, tbid: gl[i].data.tbid })));
      holding = false;
      for (const p of players) {
        if (!p.playFrom) throw new Error('no table snapshot on rejoining');
        p.playFrom();
      }
    } else {
      const made = await players[0].request('MPR', opts.terms);
      result.tableId = made.data._id;
      for (let i = 1; i < count; i++) await players[i].request('JPR', { joinCode: made.data.joinCode });
    }
    await done;
    result.gl = gl.map((g) => g.data);
    return result;
  },

  // One player among bots at a public table asks for what the rules refuse, each kind once when
  // the table gives the chance, and takes the table's snapshot before and after the refusals of
  // each of its turns. Otherwise it plays: it draws from the closed deck and gives up its highest
  // card. Ends when every kind was asked, or after `limitMs`.
  async refusals() {
    const p = await player();
    const me = (await login(p, opts.fid, 'Tester')).data;
    const wanted = ['outOfTurn', 'secondDraw', 'notInHand', 'invalidMeld', 'wrongPoints', 'hitRefused',
      'unknownSpread', 'choiceClosed', 'giftClosed'];
    const result = { kinds: {}, checks: [], errors: [] };
    let finish;
    const done = new Promise((res) => (finish = res));
    setTimeout(finish, opts.limitMs || 40000);
    let si = -1;
    let tbid = '';
    let hand = [];
    const spreads = new Map();  // spread number -> its cards, as the table shows them
    const rank = (c) => Number(c.split('-')[2]);
    const suit = (c) => c.split('-')[1];
    const joker = (c) => suit(c) === 'j';
    const highest = () => hand.reduce((a, b) => ((joker(b) ? 0 : rank(b)) > (joker(a) ? 0 : rank(a)) ? b : a));
    const apart = (a, b) => { const d = Math.abs(a - b) % 13; return Math.min(d, 13 - d); };
    const remove = (c) => { const k = hand.indexOf(c); if (k >= 0) hand.splice(k, 1); };
    const plain = () => hand.filter((c) => !joker(c));
    const names = [];
    for (const set of [1, 2]) for (const s of ['l', 'k', 'c', 'f']) for (let r = 1; r <= 13; r++) names.push(`${set}-${s}-${r}`);
    // Three of a rank in three suits, or three in a row of one suit (no ace, which may count high).
    const meld = () => {
      for (const c of plain()) {
        const suits = new Map();
        for (const x of plain()) if (rank(x) === rank(c) && !suits.has(suit(x))) suits.set(suit(x), x);
        if (suits.size >= 3) return [...suits.values()].slice(0, 3);
        const at = (r) => plain().find((x) => suit(x) === suit(c) && rank(x) === r);
        if (rank(c) >= 2 && rank(c) <= 11 && at(rank(c) + 1) && at(rank(c) + 2)) return [c, at(rank(c) + 1), at(rank(c) + 2)];
      }
      return null;
    };
    // Three cards of ranks at least three apart: neither a trio nor a run.
    const noMeld = () => {
      const picked = [];
      for (const c of plain()) if (picked.every((x) => apart(rank(x), rank(c)) >= 3)) picked.push(c);
      return picked.length >= 3 ? picked.slice(0, 3) : null;
    };
    // A card two ranks or more from every card of a spread without jokers cannot go onto it.
    const misfit = () => {
      for (const [n, cards] of spreads) {
        if (cards.some(joker)) continue;
        const c = plain().find((x) => cards.every((y) => apart(rank(x), rank(y)) >= 2));
        if (c) return { c, hitIndex: n };
      }
      return null;
    };
    // A refusal is answered with an error of the same code; a move that went through would come
    // back as that code for this seat. Both count only when they arrive after the request.
    const answer = (en) => {
      const from = p.seen.length;
      return p.waitFor((m) => m.en === en && p.seen.indexOf(m) >= from &&
        (m.status === 'error' || (m.data && m.data.si === si)));
    };
    const asking = new Set();
    const ask = async (kind, en, data) => {
      if (asking.has(kind)) return;
      asking.add(kind);
      const reply = answer(en);
      p.send(en, data);
      result.kinds[kind] = { sent: en, data, reply: await reply };
    };
    const snapshot = async () => (await p.request('RJT', { _id: me._id, tbid })).data;
    const myTurn = async (first) => {
      if (!first) {
        const drawn = answer('PPC');
        p.send('PPC', {});
        hand.push((await drawn).data.c);
        await ask('secondDraw', 'PPC', {});
      }
      const before = await snapshot();
      const asked = Object.keys(result.kinds).length;
      await ask('notInHand', 'TCD', { c: names.find((c) => !hand.includes(c)) });
      const bad = noMeld();
      if (bad) await ask('invalidMeld', 'SPRD', { meld: bad, points: 0 });
      const good = meld();
      if (good) await ask('wrongPoints', 'SPRD', { meld: good, points: 999 });
      const hit = misfit();
      if (hit) await ask('hitRefused', 'HIT', hit);
      await ask('unknownSpread', 'HIT', { c: hand[0], hitIndex: 99 });
      await ask('choiceClosed', 'selectPlayCheck', { status: 'play' });
      await ask('giftClosed', 'selectDrink', { _id: 'g-drink-0' });
      if (Object.keys(result.kinds).length > asked) result.checks.push({ before, after: await snapshot() });
      if (wanted.every((k) => result.kinds[k])) finish();
      else p.send('TCD', { c: highest() });
    };
    p.onMessage = (m) => {
      const d = m.data || {};
      if (m.status === 'error') return;
      switch (m.en) {
        case 'SDC': hand = d.s.find((e) => e.si === si).cards.slice(); spreads.clear(); break;  // express: always dealt in
        case 'CPT': if (d.nt === si) p.send('selectPlayCheck', { status: 'play' }); break;
        case 'UTS':
          if (d.nt === si) myTurn(d.isFirstTurn === 1).catch((e) => result.errors.push(String(e)));
          else ask('outOfTurn', 'PPC', {});
          break;
        case 'TCD': if (d.si === si) remove(d.c); break;
        case 'TUT': if (d.si === si) remove(d.ctth); break;
        case 'SPRD': spreads.set(d.hitIndex, d.meld); break;
        case 'HIT': spreads.set(d.hitIndex, d.hitcards); break;
        case 'CANCEL_LAYOFF':
          for (const cards of d.release_layoff)
            for (const [n, laid] of spreads) if ([...laid].sort().join() === [...cards].sort().join()) spreads.delete(n);
          break;
        default: break;
      }
    };
    const gt = await p.request('STAJ', opts.terms);
    si = gt.data.pi.find((e) => e.ui._id === me._id).ui.si;
    tbid = gt.data._id;
    await done;
    result.missing = wanted.filter((k) => !result.kinds[k]);
    return result;
  },
  // GET /config and GET / as text.
  async http() {
    const fetch = (path) => new Promise((res, rej) => {
      get(base + path, (r) => {
        let body = '';
        r.on('data', (c) => (body += c));
        r.on('end', () => res({ status: r.statusCode, body }));
      }).on('error', rej);
    });
    return { config: await fetch('/config'), root: await fetch('/'), missing: await fetch('/nothing') };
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
      get(base + path, (r) => { r.resume(); res(r.statusCode); }).on('error', rej);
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
