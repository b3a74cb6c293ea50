#!/usr/bin/env bash
# Launch -> dashboard for a returning player: a tonk-server on loopback, one headless bot client
# that signs in once (so a session is stored), then RUNS launches of the same client (default 5),
# each timed from the process start to its output lines: the configuration fetched, the socket's
# address known, the socket open (after the client's two fixed waits of 1 s, before "Init" and
# before "Connect"), the login sent (after the splash's polling, once a second), and the dashboard
# ready (the lobby script's first step, which fires 1 s after the dashboard is up and the splash
# gone; that 1 s is taken off); then the split between those marks. Needs a release build and node.
set -euo pipefail
source "$(dirname "$0")/server-port.sh"
build=$(cd "${1:-build/release}" && pwd)
runs=${RUNS:-5}
dir=$(mktemp -d)
server=
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
# The cipher's key and vector are the shipped server settings' own, so client and server agree.
repo=$(cd "$(dirname "$0")/.." && pwd)
read -r key iv < <(node -e 'const s = require(process.argv[1]); console.log(s.EncKeyString, s.EncIvString)' \
  "$repo/server/settings.default.json")
echo "{\"host\":\"127.0.0.1\",\"EncKeyString\":\"$key\",\"EncIvString\":\"$iv\",\"config\":{\"AV\":\"0\",\"IV\":\"0\"}}" >"$dir/server.json"
"$build/bin/tonk-server" --settings "$dir/server.json" --db "$dir/players.db" --port 0 2>"$dir/server.log" &
server=$!
base=127.0.0.1:$(server_port "$dir/server.log")
cat >"$dir/client.json" <<EOF
{"localPlay": true, "isEncrypt": false, "isDirect": false, "_serverType": "Local", "isDebugLog": true,
 "chooseServer": ["http://$base/config", "http://$base/config", "http://$base/config"],
 "serverURL": ["ws://$base/socket.io/?EIO=4&transport=websocket", "", ""],
 "EncKeyString": "$key", "EncIvString": "$iv", "_internetCheckUrl": "http://$base/",
 "socialLoginProfile": {"name": "Launch Bot", "email": "launch@example.org", "autoSignIn": true},
 "lobbyScript": ["FreePlay"]}
EOF
export SDL_VIDEODRIVER=offscreen
client=("$build/bin/tonk-client" --headless --bot --after 8 --settings "$dir/client.json" --prefs-dir "$dir/prefs")
"${client[@]}" >/dev/null 2>&1  # the first start signs in and stores the session
node - "$runs" "${client[@]}" <<'EOF'
const { spawn } = require('child_process');
const [runs, command, ...args] = [Number(process.argv[2]), ...process.argv.slice(3)];
const marks = [
  ['configuration', /Connection: configuration from/],
  ['socket address', /SocketHandler: socket address/],
  ['socket open', /SocketHandler: socket open/],
  ['login sent', /SEND[\s\S]*"en": "GL"/],
  ['dashboard', /lobby script: FreePlay/, 1000],  // the step fires 1 s after the dashboard
];
function once() {
  return new Promise((resolve) => {
    const started = process.hrtime.bigint();
    const child = spawn(command, args, { stdio: ['ignore', 'pipe', 'pipe'] });
    const seen = {};
    const look = (chunk) => {
      const ms = Number(process.hrtime.bigint() - started) / 1e6;
      for (const [name, pattern, less] of marks)
        if (!(name in seen) && pattern.test(chunk)) seen[name] = ms - (less || 0);
      if ('dashboard' in seen) child.kill('SIGTERM');
    };
    child.stdout.on('data', look);
    child.stderr.on('data', look);
    child.on('exit', () => resolve(seen));
  });
}
(async () => {
  const rows = [];
  for (let i = 0; i < runs; ++i) rows.push(await once());
  console.log('returning player, ms from the process start (each launch; the dashboard within 0.2 s)');
  for (const [name] of marks)
    console.log(`${name.padEnd(15)} ${rows.map((r) => (r[name] === undefined ? '-' : r[name].toFixed(0)).padStart(6)).join(' ')}`);
  const span = (from, to, what) => console.log(`${what.padEnd(48)} ${rows.map((r) =>
    ((from && r[from] === undefined) || r[to] === undefined ? '-' : (r[to] - (from ? r[from] : 0)).toFixed(0)).padStart(6)).join(' ')}`);
  console.log('split, ms');
  span('', 'socket address', 'start, art, configuration, socket address');
  span('socket address', 'socket open', 'the two fixed 1 s waits ("Init", "Connect"), open');
  span('socket open', 'login sent', "the splash's polling (a look once a second)");
  span('login sent', 'dashboard', 'login round trip, dashboard up');
})();
EOF
