#!/usr/bin/env bash
# Round trips side by side: our socket.io client and the npm socket.io-client, each against the
# npm socket.io server and against tonk-server, in one run; prints the figures and their ratios.
# ROUNDS (5), COUNT (5000 round trips per pair and round), SERVER_CPUS (e.g. "2,3": pin the
# servers there) tune it. Needs a release build and the npm peers (make release interop).
set -euo pipefail
build=${1:-build/release}
exec node "$(dirname "$0")/../bench/peers/side_by_side.js" "$build"
