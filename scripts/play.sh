#!/usr/bin/env bash
# Starts the local game server and the client against it; stops the server when the client exits.
set -euo pipefail
build=${1:-build/release}
root=$(cd "$(dirname "$0")/.." && pwd)
data=${XDG_DATA_HOME:-$HOME/.local/share}/tonk-table
mkdir -p "$data"
"$root/$build/bin/tonk-server" --settings "$root/server/settings.default.json" --db "$data/server.db" \
  >"$data/server.log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
sleep 0.5
"$root/$build/bin/tonk-client" --settings "$root/app/settings.default.json" "${@:2}"
