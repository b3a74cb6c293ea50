#!/usr/bin/env bash
# Starts the local game server and the client against it; stops the server when the client exits.
# Extra arguments go to the client (e.g. --gallery, --prefs-dir DIR).
set -euo pipefail
build=${1:-build/release}
root=$(cd "$(dirname "$0")/.." && pwd)
data=${XDG_DATA_HOME:-$HOME/.local/share}/tonk-table
mkdir -p "$data"
server_bin="$root/$build/bin/tonk-server"
if [ -x "$server_bin" ]; then
  "$server_bin" --settings "$root/server/settings.default.json" --db "$data/server.db" \
    >"$data/server.log" 2>&1 &
  server=$!
  trap 'kill $server 2>/dev/null || true' EXIT
  sleep 0.5
else
  echo "tonk-server is not built; starting the client alone" >&2
fi
[ -x "$server_bin" ] && echo "In a browser: http://127.0.0.1:$(grep -o "\"port\": *[0-9]*" "$root/server/settings.default.json" | grep -o "[0-9]*$")/play/"
"$root/$build/bin/tonk-client" --settings "$root/app/settings.default.json" "${@:2}"
