#!/usr/bin/env bash
# Opens the browser build of tonk-client (build/web/bin) in headless Chromium as a local
# tonk-server serves it at /play/, all on loopback, plays page_shot.js's steps (default: wait 8 s, screenshot) and
# leaves the pictures and the page's console lines (console.log) in build/web-page/.
#   tests/web/client_page.sh [STEP...]      (QUERY=bot=1 ... adds to the page's address)
# Needs: make web, a native tonk-server (build/debug or build/release), make interop (for `ws`).
set -euo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
out=$repo/build/web-page
steps=("$@")
[ ${#steps[@]} -gt 0 ] || steps=(wait:8 "shot:$out/page.png")
seconds=$(printf '%s\n' "${steps[@]}" | awk -F: '$1 == "wait" { s += $2 } END { printf "%d", s + 1 }')
query=${QUERY:-}
site=$repo/build/web/bin
die() { echo "web page: $*" >&2; exit 1; }
[ -f "$site/tonk-client.wasm" ] || die "no browser build in $site: run make web"
server_bin=
for b in "$repo/build/release/bin/tonk-server" "$repo/build/debug/bin/tonk-server"; do
  [ -x "$b" ] && server_bin=$b && break
done
[ -n "$server_bin" ] || die "no native tonk-server: build it (make debug or make release)"
[ -d "$repo/tests/interop/node_modules/ws" ] || die "needs the locked npm packages: make interop"
command -v chromium >/dev/null || die "needs Debian's chromium (apt-get install -y chromium)"

rm -rf "$out" && mkdir -p "$out/profile"
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done' EXIT

# The server picks a free port and says which; it serves the page at /play/ beside its socket, so
# the page, its configuration document and its socket share one origin.
"$server_bin" --port 0 --db "$out/server.db" --web-root "$site" >"$out/server.log" 2>&1 &
pids+=($!)
game_port=
for _ in $(seq 100); do
  game_port=$(sed -n 's|.*listening on http://127\.0\.0\.1:\([0-9]*\).*|\1|p' "$out/server.log")
  [ -n "$game_port" ] && break
  sleep 0.1
done
[ -n "$game_port" ] || die "tonk-server did not start (see $out/server.log)"

sandbox=()
[ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)
timeout $((seconds + 90)) chromium --headless --disable-gpu --disable-quic --no-first-run \
  --disable-background-networking --disable-component-update --disable-sync "${sandbox[@]}" \
  --user-data-dir="$out/profile" --remote-debugging-port=0 \
  --window-size=1280,720 about:blank >"$out/chromium.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  [ -s "$out/profile/DevToolsActivePort" ] && [ "$(wc -l <"$out/profile/DevToolsActivePort")" -ge 2 ] && break
  sleep 0.1
done
[ -s "$out/profile/DevToolsActivePort" ] || die "chromium did not open its DevTools port (see $out/chromium.log)"
devtools="ws://127.0.0.1:$(sed -n 1p "$out/profile/DevToolsActivePort")$(sed -n 2p "$out/profile/DevToolsActivePort")"

page="http://127.0.0.1:$game_port/play/${query:+?$query}"
node "$repo/tests/web/page_shot.js" "$devtools" "$page" "${steps[@]}" | tee "$out/console.log"
grep -q '^page_shot: ' "$out/console.log" || die "no screenshot"
echo "web page: $page shown; pictures in $out"
