#!/usr/bin/env bash
# Builds tests/web/smoke.cpp with em++ against the libraries of scripts/web-deps.sh, serves it on
# loopback and loads it in headless Chromium. Passes when the page reports every library working
# and its AES-128-CBC bytes equal the native openssl's; leaves a screenshot to look at in
# build/web-smoke/screenshot.png.
#   tests/web/smoke.sh        (WEB_DEPS_DIR=DIR for another prefix of the libraries)
set -euo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
prefix=${WEB_DEPS_DIR:-$repo/build/web-deps}
out=$repo/build/web-smoke
picture=$repo/docs/table-2-seats.png
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

die() { echo "web smoke: $*" >&2; exit 1; }
command -v chromium >/dev/null || die "needs Debian's chromium (apt-get install -y chromium)"
[ -f "$prefix/lib/libSDL2.a" ] || die "no libraries in $prefix: run scripts/web-deps.sh first"
[ -f "$font" ] || die "needs the game's font $font (fonts-dejavu-core)"

rm -rf "$out" && mkdir -p "$out/site"
# shellcheck disable=SC2046  # pkg-config's flags are meant to split into words
# The page is our own rather than emcc's generated one: this emcc fails to minify its HTML.
cp "$repo/tests/web/index.html" "$out/site/"
em++ -std=c++17 -O2 "$repo/tests/web/smoke.cpp" -o "$out/site/smoke.js" -sALLOW_MEMORY_GROWTH=1 \
  --preload-file "$picture@/smoke/picture.png" --preload-file "$font@/smoke/font.ttf" \
  $(PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig pkg-config --static --cflags --libs \
    SDL2_image SDL2_ttf SDL2_mixer libcrypto nlohmann_json)

python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$out/site" >"$out/server.log" 2>&1 &
server=$!
profile=$(mktemp -d)
trap 'kill "$server" 2>/dev/null; rm -rf "$profile"' EXIT
port=
for _ in $(seq 50); do
  port=$(sed -n 's/^Serving HTTP on 127\.0\.0\.1 port \([0-9]*\).*/\1/p' "$out/server.log")
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || die "the loopback server did not start: $(cat "$out/server.log")"

browse() {
  local sandbox=()
  [ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)
  timeout 90 chromium --headless --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync "${sandbox[@]}" \
    --user-data-dir="$profile" --virtual-time-budget=15000 --window-size=1280,720 \
    "$@" "http://127.0.0.1:$port/" 2>>"$out/chromium.log"
}
browse --dump-dom >"$out/dom.html" || die "chromium failed (see $out/chromium.log)"
browse --screenshot="$out/screenshot.png" >/dev/null || die "chromium failed (see $out/chromium.log)"

line=$(grep -o 'web-smoke [^<]*' "$out/dom.html" | head -n 1 || true)
echo "${line:-web smoke: the page printed nothing}"
[[ $line == "web-smoke ok "* ]] || die "the page did not report success"

expected_aes=$(printf 'Tonk Table' | openssl enc -aes-128-cbc -K 000102030405060708090a0b0c0d0e0f \
  -iv 0f0e0d0c0b0a09080706050403020100 | od -An -tx1 | tr -d ' \n')
size=$(python3 -c 'import struct, sys
print("%dx%d" % struct.unpack(">II", open(sys.argv[1], "rb").read(24)[16:24]))' "$picture")
[[ $line == *" aes-128-cbc=$expected_aes"* ]] || die "AES differs from native openssl's $expected_aes"
[[ $line == *" png=$size "* ]] || die "the PNG decoded to another size than its header's $size"
[[ $line == *" json-cards=106 "* ]] || die "the JSON document read wrong (2 decks, 2 jokers: 106)"
[[ $line =~ text=([0-9]+)x([0-9]+) ]] && [ "${BASH_REMATCH[1]}" -gt 100 ] || die "the text has no width"
[ -s "$out/screenshot.png" ] || die "no screenshot"
echo "web smoke: passed; screenshot in $out/screenshot.png"
