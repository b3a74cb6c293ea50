#!/usr/bin/env bash
# The soak: tonk-server and PLAYERS headless bot players at two-seat tables for MINUTES
# minutes, on loopback only, the pairs spread over chip tables (with and without the gift choice,
# one round a game and games to 101) and free tables. Every 50 ms the database must hold every
# chip (wallets plus pots) and each pot its game's boots and gifts; at the end no crash, no
# refused request, chips conserved, every process's resident memory flat. The test suite runs 8
# players for a minute under the sanitizers. Bounded: at most 200 players and 120 minutes. A failed run keeps its
# folder (settings, debug logs, standard error, the server's log and database) and prints where.
#   scripts/soak.sh [PLAYERS] [MINUTES] [build]     defaults 100, 30, build/release (make release)
set -euo pipefail
players=${1:-100}
minutes=${2:-30}
build=${3:-build/release}
root=$(cd "$(dirname "$0")/.." && pwd)
if ! [[ $players =~ ^[0-9]+$ && $minutes =~ ^[0-9]+$ ]] || [ "$players" -lt 2 ] || [ "$players" -gt 200 ] ||
   [ "$minutes" -lt 1 ] || [ "$minutes" -gt 120 ]; then
  echo "soak.sh: 2 to 200 players, 1 to 120 minutes" >&2
  exit 2
fi
# Each client is its own process with its own files: make room for them.
ulimit -n 4096 2>/dev/null || true
export TONK_SOURCE_DIR=$root TONK_SOAK_PLAYERS=$players TONK_SOAK_MINUTES=$minutes
exec "$root/$build/bin/test_faults" --gtest_filter='Soak.*'
