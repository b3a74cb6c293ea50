#!/usr/bin/env bash
# Answers that must not grow with the database: tonk-server on a players' file of PLAYERS against
# the npm socket.io server, which answers every "req" at once (the echo), taking turns ROUNDS
# times. Two kinds of run: one connection asking "MP" (its profile, rank included) or "LB" (the
# global board) again as soon as each answer is in, and a crowd of CROWD connections each asking
# for its profile EVERY seconds after each answer. Prints one JSON line a run (tonk-load's
# figures, ms), then the medians and tonk-server / echo. Loopback only, bounded in time.
#   PLAYERS (1000000)  CROWD (4000)  EVERY (0.5)  DURATION (20 s a run)  ROUNDS (3)
#   CPUS ("0,1")  the servers' cores; LOAD_CPUS (every other core)  tonk-load's
# Needs a release build and the npm peers (make release interop).
set -euo pipefail
source "$(dirname "$0")/server-port.sh"
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build/release}
players=${PLAYERS:-1000000}
crowd=${CROWD:-4000}
every=${EVERY:-0.5}
seconds=${DURATION:-20}
rounds=${ROUNDS:-3}
cpus=${CPUS:-0,1}
load_cpus=${LOAD_CPUS:-$(seq 0 $(($(nproc) - 1)) | grep -vxF -f <(tr , '\n' <<<"$cpus") | paste -sd, -)}
dir=$(mktemp -d)
server=
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true
[ $((crowd * 4 + 200)) -le "$(ulimit -n)" ] ||
  { echo "descriptor limit $(ulimit -n): tonk-load cannot open $crowd connections (about 4 each)" >&2; exit 1; }
node -e 'const fs = require("fs"); const s = JSON.parse(fs.readFileSync(process.argv[1], "utf8"));
  s.maxConnectionsPerAddress = Number(process.argv[3]); fs.writeFileSync(process.argv[2], JSON.stringify(s))' \
  "$root/server/settings.default.json" "$dir/settings.json" $((crowd + 100))
echo "filling $players players" >&2
"$build/bin/tonk-fill-players" "$dir/players.db" "$players"

# start_server KIND: starts it on the servers' cores; sets $server and $port.
start_server() {
  if [ "$1" = tonk-server ]; then
    taskset -c "$cpus" "$build/bin/tonk-server" --settings "$dir/settings.json" --db "$dir/players.db" --port 0 \
      2>"$dir/log" &
    server=$!
    port=$(server_port "$dir/log")
  else
    NODE_PATH="$root/tests/interop/node_modules" taskset -c "$cpus" node "$root/tests/net/sio_server.js" '{}' \
      >"$dir/log" 2>&1 &
    server=$!
    for _ in $(seq 100); do
      port=$(grep -o 'PORT [0-9]*' "$dir/log" | grep -o '[0-9]*$' || true)
      [ -n "$port" ] && break
      sleep 0.1
    done
    [ -n "$port" ] || { echo "the npm server did not start: $(cat "$dir/log")" >&2; exit 1; }
  fi
}

runs=()
for ((r = 0; r < rounds; ++r)); do
  for kind in tonk-server echo; do
    start_server "$kind"
    for job in "MP 1 0" "LB 1 0" "MP $crowd $every"; do
      read -r ask connections think <<<"$job"
      line=$(TONK_LOAD_ASK=$ask timeout $((seconds + 120 + connections / 100)) taskset -c "$load_cpus" \
        "$build/bin/tonk-load" "ws://127.0.0.1:$port/socket.io/?EIO=4&transport=websocket" "$connections" "$seconds" "$think")
      line=$(node -e 'const r = JSON.parse(process.argv[1]); console.log(JSON.stringify({server: process.argv[2],
        ask: process.argv[3], connections: r.players, p50_ms: r.p50_ms, p99_ms: r.p99_ms, samples: r.samples,
        errors: r.errors, first_error: r.first_error, lost: r.lost, server_rss_kb: Number(process.argv[4])}))' \
        "$line" "$kind" "$ask" "$(ps -o rss= -p "$server" | tr -d ' ')")
      echo "$line"
      runs+=("$line")
    done
    kill "$server"; wait "$server" 2>/dev/null || true; server=
  done
done
node -e '
  const runs = process.argv.slice(1).map((l) => JSON.parse(l));
  const median = (v) => { const s = [...v].sort((a, b) => a - b); const m = s.length >> 1; return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2; };
  const pick = (server, ask, c) => runs.filter((r) => r.server === server && r.ask === ask && r.connections === c);
  for (const [ask, c] of [["MP", 1], ["LB", 1], ["MP", runs.find((r) => r.connections > 1).connections]]) {
    const t = pick("tonk-server", ask, c), e = pick("echo", ask, c);
    const f = (list, key) => median(list.map((r) => r[key]));
    console.log(`${ask} x ${c}: tonk-server p50 ${f(t, "p50_ms").toFixed(3)} p99 ${f(t, "p99_ms").toFixed(3)} ms,` +
      ` echo p50 ${f(e, "p50_ms").toFixed(3)} p99 ${f(e, "p99_ms").toFixed(3)} ms;` +
      ` tonk-server / echo: p50 ${(f(t, "p50_ms") / f(e, "p50_ms")).toFixed(2)}, p99 ${(f(t, "p99_ms") / f(e, "p99_ms")).toFixed(2)}`);
  }' "${runs[@]}"
