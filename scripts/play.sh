#!/usr/bin/env bash
# Starts the local game server and the client against it; stops the server when the client exits.
# PORT (default 24760) is where they meet. Extra arguments go to the client (e.g. --gallery,
# --prefs-dir DIR, --screenshot FILE).
set -euo pipefail
build=${1:-build/release}
shift || true
root=$(cd "$(dirname "$0")/.." && pwd)
port=${PORT:-24760}
data=${XDG_DATA_HOME:-$HOME/.local/share}/tonk-table
mkdir -p "$data"
server_log="$data/server.log"
client_log="$data/client.log"
server_bin="$root/$build/bin/tonk-server"
client_bin="$root/$build/bin/tonk-client"

case $port in
  '' | *[!0-9]*) echo "PORT must be a number from 1 to 65535, not \"$port\"" >&2; exit 2 ;;
esac
if [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
  echo "PORT must be a number from 1 to 65535, not \"$port\"" >&2
  exit 2
fi

# The client's local store signs purchases with a key kept in its preference folder; the server
# must read the public half from the same folder, or it refuses every purchase.
args=("$@")
store_key=()
for ((i = 0; i + 1 < ${#args[@]}; ++i)); do
  if [ "${args[i]}" = --prefs-dir ]; then
    mkdir -p "${args[i + 1]}"
    prefs=$(cd "${args[i + 1]}" && pwd)
    args[i + 1]=$prefs
    store_key=(--store-key-file "$prefs/local-store/public_key.txt")
  fi
done

# The shipped client settings name the shipped port; another port gets a copy that names it.
client_settings="$root/app/settings.default.json"
if [ "$port" != 24760 ]; then
  client_settings="$data/client-settings-$port.json"
  sed "s/127\.0\.0\.1:24760/127.0.0.1:$port/g" "$root/app/settings.default.json" >"$client_settings"
fi

"$server_bin" --settings "$root/server/settings.default.json" --db "$data/server.db" --port "$port" \
  "${store_key[@]}" >"$server_log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT

# Wait for the server to say it listens (or to end) rather than guessing how long a start takes.
for _ in $(seq 200); do
  grep -q 'listening on' "$server_log" && break
  kill -0 $server 2>/dev/null || break
  sleep 0.05
done
if ! grep -q 'listening on' "$server_log"; then
  reason=$(grep -m1 'tonk-server: ' "$server_log" | sed 's/^tonk-server: //' || true)
  [ -n "$reason" ] || reason="it did not start within 10 seconds"
  echo "The game server could not start on port $port: $reason" >&2
  if grep -qi 'address already in use' "$server_log"; then
    echo "Another program uses port $port; choose another one: make play PORT=24761" >&2
  fi
  echo "(server log: $server_log)" >&2
  # The window opens all the same: its splash says that no server answers instead of a silent wait.
else
  echo "Playing against the local server on port $port; logs: $server_log, $client_log" >&2
  echo "In a browser: http://127.0.0.1:$port/play/ (once the browser build is built)" >&2
  echo "Closing the window stops the local server." >&2
fi
"$client_bin" --settings "$client_settings" --log-file "$client_log" "${args[@]}"
