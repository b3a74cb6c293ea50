#!/usr/bin/env bash
# What `make test` runs once the packages are installed: the debug tree built, every CTest test
# of build/debug, the browser build's in chromium included, and the fuzz targets briefly. The
# browser build (make web: its libraries from Debian's sources, whose configure steps run one
# probe after another on one core, then the client) is built in the background from the start,
# beside the debug build and then the native tests, which spend much of their time waiting on
# sockets and timers; its tests run once it is there. Any failure, of a build or a test, fails
# the whole after everything else has run.
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
mkdir -p build
status=0

make --no-print-directory web JOBS="$jobs" >build/web-build.log 2>&1 &
web=$!

if make --no-print-directory debug JOBS="$jobs"; then
  ctest --preset debug -j "$jobs" -E '^browser\.' || status=1
else
  status=1
fi
{ make --no-print-directory fuzz-build JOBS="$jobs" && ctest --test-dir build/fuzz -j "$jobs" --output-on-failure; } ||
  status=1

if ! wait "$web"; then
  tail -n 40 build/web-build.log >&2
  echo "run-tests: the browser build failed (build/web-build.log); its tests did not run" >&2
  status=1
elif [ -x build/debug/bin/tonk-server ]; then
  TONK_WEB_REQUIRED=1 ctest --preset debug -j "$jobs" -R '^browser\.' || status=1
fi
exit $status
