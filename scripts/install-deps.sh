#!/usr/bin/env bash
# Installs the Debian 12 packages that building, playing and testing need; `install-deps.sh play`
# only those that building and playing the game need (no test frameworks, clang or Node.js).
# As root it runs apt-get; otherwise it prints the exact command to run and stops.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libboost-dev libboost-system-dev
  libssl-dev libcurl4-openssl-dev ca-certificates openssl zlib1g-dev
  nlohmann-json3-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev fonts-dejavu-core
  libsqlite3-dev
  libpq-dev                  # tonk-server --db postgresql://
)

if [ "${1:-}" != play ]; then
  packages+=(
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev   # the fuzz targets (libFuzzer); the game itself builds with g++
    clang-format-14            # the tests check that every source keeps .clang-format's layout
    redis-server haproxy       # the node bus's tests start their own on loopback
    postgresql                 # the store's tests start a PostgreSQL server of their own
    xvfb                       # an X server in memory: the client's window tested under X11
    chromium                   # the browser build's tests (tests/browser) run in Debian's browser
  )
  # Node.js runs the interoperability peers of the tests; a machine that already has node and npm
  # (from any source) keeps them.
  if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
    packages+=(nodejs npm)
  fi
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The tests build the browser build too: emscripten and the deb-src index its libraries come from
# (scripts/web-deps.sh installs and adds them; nothing to do when they are there).
if [ "${1:-}" != play ]; then
  bash "$(dirname "$0")/web-deps.sh" --prepare
fi
