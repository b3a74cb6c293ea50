#!/usr/bin/env bash
# The browser build's figures in headless chromium beside the native client (bench/web/figures.js):
# bytes of a first load, the splash's first frame, a returning player's dashboard (page and native),
# the frame's cost and the WebAssembly heap at the crowded four-seat table. Needs make web, a debug
# or release tonk-server, make interop; the native comparison needs the release tonk-client.
#   scripts/bench-web.sh [RUNS]
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
export TONK_WEB_ROOT=$repo/build/web/bin RUNS=${1:-5}
for b in release debug; do
  [ -x "$repo/build/$b/bin/tonk-server" ] && export TONK_SERVER=$repo/build/$b/bin/tonk-server && break
done
[ -n "${TONK_SERVER:-}" ] || { echo "bench-web: build tonk-server first (make release)" >&2; exit 1; }
[ -x "$repo/build/release/bin/tonk-client" ] && export TONK_NATIVE_CLIENT=$repo/build/release/bin/tonk-client
exec node "$repo/bench/web/figures.js"
