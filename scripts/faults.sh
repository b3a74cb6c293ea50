#!/usr/bin/env bash
# The long forms of the faults mid-game, each with its own count, in normal games (to 101):
# tonk-server killed with SIGKILL mid-turn and started again, the connections cut at random
# moments, a client killed mid-turn and started again, at chip tables (boots and gifts) whose
# wallets and pots are checked throughout. The test suite runs one of each (three cuts) in express
# games. Each server kill prints its "rejoin after kill N" lines: the client's whole time from the
# restart and tonk-server's part of it. Run after a debug build, or name another build folder.
#   scripts/faults.sh [build]          SERVER_KILLS=5 CUTS=200 CLIENT_KILLS=5 by default
set -euo pipefail
build=${1:-build/debug}
root=$(cd "$(dirname "$0")/.." && pwd)
export TONK_SOURCE_DIR=$root TONK_FAULT_MODE=normal
export TONK_FAULT_SERVER_KILLS=${SERVER_KILLS:-5} TONK_FAULT_CUTS=${CUTS:-200} TONK_FAULT_CLIENT_KILLS=${CLIENT_KILLS:-5}
exec "$root/$build/bin/test_faults" --gtest_filter='FaultTest.*'
