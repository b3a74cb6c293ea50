#!/usr/bin/env bash
# Capacity: tonk-server on two cores (taskset) against growing crowds of bot-played connections
# driven through our own socket.io client (tonk-load); for each crowd one JSON line with the event
# latency, then the largest crowd served with p99 <= 50 ms. Loopback only, bounded in time.
# tonk-load keeps about four descriptors per connection: a crowd larger than one process may open
# under the descriptor limit is split over several tonk-load processes, their samples joined.
#   STEPS ("500 1000 2000 3000")  crowd sizes       DURATION (60)  seconds of measured play each
#   THINK (1.5)  seconds a player thinks per move    CPUS ("0,1")  the server's cores
#   LOAD_CPUS (every other core)  tonk-load's cores, so that its threads never take the server's
#   DB_DIR (a temporary folder)  where the database lives: its disk's fsync is part of the figure
#   DB_NEW (none)  a command that prints a fresh database for each crowd (a postgresql:// URI, as
#     scripts/bench-database.sh gives); none: an SQLite file in DB_DIR
#   ASK (none)  e.g. MP: each connection asks that of its profile every THINK s instead of playing
set -euo pipefail
source "$(dirname "$0")/server-port.sh"
build=${1:-build/release}
steps=${STEPS:-500 1000 2000 3000}
seconds=${DURATION:-60}
think=${THINK:-1.5}
cpus=${CPUS:-0,1}
# Expands "0,1" or "0-3,8" into one core number a line.
cores() {
  local part
  for part in ${1//,/ }; do
    if [[ $part == *-* ]]; then seq "${part%-*}" "${part#*-}"; else echo "$part"; fi
  done
}
others=$(comm -23 <(seq 0 $(($(nproc) - 1)) | sort) <(cores "$cpus" | sort) | sort -n | paste -sd, -)
load_cpus=${LOAD_CPUS:-$others}
load=("$build/bin/tonk-load")
[ -n "$load_cpus" ] && load=(taskset -c "$load_cpus" "${load[@]}")  # none left: share the cores
db_dir=$(mktemp -d -p "${DB_DIR:-${TMPDIR:-/tmp}}" tonk-capacity-XXXXXX)
log=$(mktemp)
settings=$(mktemp --suffix=.json)
server=
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$db_dir" "$log" "$settings"
}
trap cleanup EXIT
want_fds=65536
ulimit -n "$want_fds" 2>/dev/null || ulimit -n "$(ulimit -Hn)" 2>/dev/null || true
fds=$(ulimit -n)
if [ "$fds" != unlimited ] && [ "$fds" -lt "$want_fds" ]; then
  echo "descriptor limit $fds (hard limit $(ulimit -Hn)), not $want_fds: crowds past $(( (fds - 200) / 4 ))" \
    "connections take several tonk-load processes; the server holds at most about $((fds - 200))" >&2
else
  fds=$want_fds
fi
per_load=$(( (fds - 200) / 4 ))
# The whole crowd comes from 127.0.0.1: the shipped settings with the per-address limit, meant for
# strangers, raised to let the largest crowd in (the total still follows the descriptor limit).
most=$(printf '%s\n' $steps | sort -n | tail -1)
node -e 'const fs = require("fs"); const s = JSON.parse(fs.readFileSync(process.argv[1], "utf8"));
  s.maxConnectionsPerAddress = Number(process.argv[3]); fs.writeFileSync(process.argv[2], JSON.stringify(s))' \
  "$(dirname "$0")/../server/settings.default.json" "$settings" $((most + 100))

best=0
for players in $steps; do
  rm -f "$db_dir"/*
  db="$db_dir/capacity.db"
  [ -n "${DB_NEW:-}" ] && db=$($DB_NEW)
  taskset -c "$cpus" "$build/bin/tonk-server" --settings "$settings" --db "$db" --port 0 2>"$log" &
  server=$!
  port=$(server_port "$log")
  loads=$(( (players + per_load - 1) / per_load ))
  outs=()
  pids=()
  for ((i = 0; i < loads; ++i)); do
    share=$(( players / loads + (i < players % loads ? 1 : 0) ))
    out=$(mktemp); outs+=("$out")
    TONK_LOAD_ASK=${ASK:-} TONK_LOAD_SAMPLES=1 timeout $((seconds + 120 + players / 100)) "${load[@]}" \
      "ws://127.0.0.1:$port/socket.io/?EIO=4&transport=websocket" "$share" "$seconds" "$think" >"$out" &
    pids+=($!)
  done
  failed=
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
  if [ -n "$failed" ]; then
    result="{\"players\":$players,\"failed\":\"tonk-load did not finish in time\"}"
  else
    result=$(node "$(dirname "$0")/../bench/peers/join_load.js" "${outs[@]}")
  fi
  rm -f "${outs[@]}"
  cpu=$(ps -o time= -p "$server" | tr -d ' ')
  rss=$(ps -o rss= -p "$server" | tr -d ' ')
  kill "$server"; wait "$server" 2>/dev/null || true; server=
  node -e 'const r = JSON.parse(process.argv[1]); r.server_cpu = process.argv[2]; r.server_rss_kb = Number(process.argv[3]);
    console.log(JSON.stringify(r))' "$result" "$cpu" "$rss"
  ok=$(node -p 'const r = JSON.parse(process.argv[1]); !r.failed && r.p99_ms <= 50 && r.seated === r.players && r.lost === 0' "$result")
  [ "$ok" = true ] && best=$players
done
echo "largest crowd with p99 <= 50 ms on cores $cpus (tonk-load on ${load_cpus:-the same}, up to $per_load connections a process): $best"
