#!/usr/bin/env bash
# The long end-to-end runs of the bot player against tonk-server (an express game and a whole
# normal game to 101), which the test suite leaves out for time. Run after a debug build.
set -euo pipefail
build=${1:-build/debug}
root=$(cd "$(dirname "$0")/.." && pwd)
exec "$root/$build/bin/test_server" --gtest_also_run_disabled_tests --gtest_filter='BotGame.*'
