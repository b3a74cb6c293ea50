// Our socket.io client and the npm socket.io-client, each against the npm socket.io server and
// against tonk-server, in one run: the four pairs take turns for ROUNDS rounds (in a fresh order
// each round, so a busy moment of the machine does not land on one pair), and each figure is the
// median over the rounds. Both servers answer "hb" with "hb"; tonk-server does it on its game
// thread like every other request.
// Usage: node side_by_side.js BUILD_DIR   (ROUNDS, COUNT, SERVER_CPUS from the environment)
'use strict';
const { spawn, spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const root = path.resolve(__dirname, '..', '..');
const build = path.resolve(process.argv[2] || path.join(root, 'build', 'release'));
const rounds = Number(process.env.ROUNDS) || 5;
const count = Number(process.env.COUNT) || 5000;
// Pins both servers to these CPUs (taskset list, e.g. "2,3"), so the clients do not share them.
const serverCpus = process.env.SERVER_CPUS || '';
const nodeEnv = { ...process.env, NODE_PATH: path.join(root, 'tests', 'interop', 'node_modules') };

const children = [];
process.on('exit', () => children.forEach((c) => c.kill('SIGTERM')));

function pinned(command, args) {
  return serverCpus ? ['taskset', ['-c', serverCpus, command, ...args]] : [command, args];
}

// Starts a server and resolves with its port, read from its output with `pattern`.
function startServer(name, command, args, pattern) {
  return new Promise((resolve, reject) => {
    const [cmd, argv] = pinned(command, args);
    const child = spawn(cmd, argv, { env: nodeEnv, stdio: ['ignore', 'pipe', 'pipe'] });
    children.push(child);
    let seen = '';
    const timer = setTimeout(() => reject(new Error(`${name} did not start: ${seen}`)), 15000);
    const look = (chunk) => {
      seen += chunk;
      const m = seen.match(pattern);
      if (m) {
        clearTimeout(timer);
        resolve(Number(m[1]));
      }
    };
    child.stdout.on('data', look);
    child.stderr.on('data', look);
    child.on('exit', (code) => reject(new Error(`${name} exited (${code}): ${seen}`)));
  });
}

function ours(port) {
  const run = spawnSync(path.join(build, 'bin', 'bench_round_trip'),
    ['--benchmark_format=json', '--benchmark_filter=^BM_HeartbeatRoundTrip/manual_time$',
      `--benchmark_min_time=${Math.max(0.1, count / 20000)}`], {
      env: { ...process.env, TONK_BENCH_URL: `ws://127.0.0.1:${port}/socket.io/?EIO=4&transport=websocket` },
      encoding: 'utf8',
    });
  if (run.status !== 0) throw new Error(`bench_round_trip failed: ${run.stderr}`);
  const result = JSON.parse(run.stdout).benchmarks[0];
  if (result.error_occurred) throw new Error(`bench_round_trip: ${result.error_message}`);
  return { p50: result.p50_us, p99: result.p99_us };
}

function npm(port) {
  const run = spawnSync(process.execPath, [path.join(__dirname, 'npm_client.js'), `http://127.0.0.1:${port}`, String(count)],
    { env: nodeEnv, encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`npm_client failed: ${run.stderr}`);
  const result = JSON.parse(run.stdout);
  return { p50: result.p50_us, p99: result.p99_us };
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

function shuffled(list) {
  const out = [...list];
  for (let i = out.length - 1; i > 0; --i) {
    const j = Math.floor(Math.random() * (i + 1));
    [out[i], out[j]] = [out[j], out[i]];
  }
  return out;
}

async function main() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tonk-bench-peers-'));
  const servers = {
    'npm socket.io': await startServer('the npm socket.io server', process.execPath,
      [path.join(root, 'tests', 'net', 'sio_server.js'), '{}'], /PORT (\d+)/),
    'tonk-server': await startServer('tonk-server', path.join(build, 'bin', 'tonk-server'),
      ['--db', path.join(dir, 'bench.db'), '--port', '0'], /listening on http:\/\/[^:]+:(\d+)/),
  };
  const clients = { ours, 'npm socket.io-client': npm };
  const pairs = [];
  for (const client of Object.keys(clients)) for (const server of Object.keys(servers)) pairs.push({ client, server });
  const results = new Map(pairs.map((p) => [`${p.client} | ${p.server}`, []]));
  for (let r = 0; r < rounds; ++r) {
    for (const p of shuffled(pairs)) results.get(`${p.client} | ${p.server}`).push(clients[p.client](servers[p.server]));
    process.stderr.write(`round ${r + 1} of ${rounds} done\n`);
  }
  const figure = {};
  for (const [key, runs] of results) figure[key] = { p50: median(runs.map((x) => x.p50)), p99: median(runs.map((x) => x.p99)) };

  const f = (x) => x.toFixed(1).padStart(7);
  console.log(`"hb" round trip on loopback, µs (median of ${rounds} rounds of ${count} round trips each)`);
  console.log('client                | server         |     p50 |     p99');
  for (const [key, v] of Object.entries(figure)) {
    const [client, server] = key.split(' | ');
    console.log(`${client.padEnd(21)} | ${server.padEnd(14)} | ${f(v.p50)} | ${f(v.p99)}`);
  }
  const ratio = (a, b) => `p50 ${(figure[a].p50 / figure[b].p50).toFixed(2)}, p99 ${(figure[a].p99 / figure[b].p99).toFixed(2)}`;
  console.log('ratios (below 1.00: the first is faster)');
  for (const server of Object.keys(servers))
    console.log(`  ours / npm client on ${server}: ${ratio(`ours | ${server}`, `npm socket.io-client | ${server}`)}`);
  for (const client of Object.keys(clients))
    console.log(`  tonk-server / npm server with ${client}: ${ratio(`${client} | tonk-server`, `${client} | npm socket.io`)}`);
  fs.rmSync(dir, { recursive: true, force: true });
}

main().then(() => process.exit(0), (e) => {
  process.stderr.write(`side_by_side: ${e.message}\n`);
  process.exit(1);
});
