#!/usr/bin/env bash
# Builds the C and C++ libraries of the browser build as static WebAssembly libraries, from Debian's
# own source packages, with Debian's emscripten. Everything lands in one prefix (include/, lib/,
# lib/pkgconfig/) that the browser build points its compiler and pkg-config at.
#
# Each library carries a stamp keyed by its Debian source version, the emscripten version, its
# recipe below and the keys of the libraries it compiles against, so a second run with nothing
# changed only reads the stamps, and a library rebuilt for a new key brings its dependents along.
#
#   scripts/web-deps.sh            build what is missing or out of date
#   JOBS=2 scripts/web-deps.sh     compile with two jobs (default: every core)
#   WEB_DEPS_DIR=DIR ...           another prefix (default: build/web-deps of the repository)
#   scripts/web-deps.sh --prepare  only the tools and the deb-src index (what install-deps.sh asks)
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
prefix=${WEB_DEPS_DIR:-$repo/build/web-deps}
jobs=${JOBS:-$(nproc)}
src=$prefix/src
stamps=$prefix/stamps
logs=$prefix/logs

# Debian builds emscripten's JavaScript tools against Debian's node modules; a node from elsewhere
# does not look in that folder by itself.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# In build order: a library comes after everything it compiles against, named in `needs`.
libraries=(zlib libpng1.6 libjpeg-turbo freetype libsdl2 libsdl2-ttf libsdl2-image libsdl2-mixer openssl)
declare -A needs=(
  [libpng1.6]="zlib" [freetype]="zlib" [libsdl2-ttf]="libsdl2 freetype"
  [libsdl2-image]="libsdl2 libpng1.6 libjpeg-turbo" [libsdl2-mixer]="libsdl2"
)
tools=(emscripten dpkg-dev cmake ninja-build pkg-config nlohmann-json3-dev)

die() { echo "web-deps: $*" >&2; exit 1; }
note() { echo "web-deps: $*"; }

as_root() {
  [ "$(id -u)" -eq 0 ] || die "needs root for: $* (run it once as root, or run that yourself)"
  "$@"
}


# The machine's own Debian suites (those named after its release), as deb-src entries, in a file
# of their own so the machine's lists stay as they were. Nothing is added when any deb-src entry
# already exists.
sourceEntryFile=/etc/apt/sources.list.d/web-deps-src.sources

addSourceEntries() {
  local codename entries
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [ -n "$codename" ] || die "cannot tell this machine's Debian release from /etc/os-release"
  entries=$(
    {
      # One-line format: "deb [options] URI SUITE COMPONENTS...".
      cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
        awk -v c="$codename" '
          $1 == "deb" {
            opts = ""; i = 2
            if ($2 ~ /^\[/) { while ($i !~ /\]$/) { opts = opts " " $i; i++ } opts = opts " " $i; i++ }
            gsub(/^ \[|\]$/, "", opts)
            suite = $(i + 1)
            if (suite != c && index(suite, c "-") != 1) next
            comps = ""; for (j = i + 2; j <= NF; j++) comps = comps " " $j
            signed = ""
            if (match(opts, /signed-by=[^ ]+/)) signed = substr(opts, RSTART + 10, RLENGTH - 10)
            print "Types: deb-src"; print "URIs: " $i; print "Suites: " suite
            print "Components:" comps
            if (signed != "") print "Signed-By: " signed
            print ""
          }'
      # deb822 format: every stanza whose suites are this release's, with its types made deb-src.
      for f in /etc/apt/sources.list.d/*.sources; do
        [ -e "$f" ] && [ "$f" != "$sourceEntryFile" ] || continue
        awk -v c="$codename" '
          function flush() {
            if (keep && stanza != "") printf "Types: deb-src\n%s\n\n", stanza
            stanza = ""; keep = 0
          }
          /^[ \t]*#/ { next }
          /^[ \t]*$/ { flush(); next }
          /^Types:/ { next }
          /^Suites:/ {
            n = split(substr($0, 8), s, /[ \t]+/)
            for (k = 1; k <= n; k++) if (s[k] == c || index(s[k], c "-") == 1) keep = 1
          }
          { stanza = stanza (stanza == "" ? "" : "\n") $0 }
          END { flush() }' "$f"
      done
    }
  )
  [ -n "$entries" ] || die "no Debian $codename entry in the apt sources to derive deb-src from"
  note "adding deb-src entries for $codename in $sourceEntryFile"
  printf '%s\n' "$entries" | as_root tee "$sourceEntryFile" >/dev/null
}

# One apt-get update at most, when deb-src entries were just added, their index is missing or a
# tool must be installed; a machine that has it all is left alone and needs no root.
prepareApt() {
  local missing=() p update=0
  # (grep reads all its input here: with pipefail, a writer cut off early would read as "none")
  if ! apt-get indextargets 'Created-By: Sources' 2>/dev/null | grep . >/dev/null; then
    addSourceEntries
    update=1
  elif ! apt-cache showsrc --only-source zlib >/dev/null 2>&1; then
    update=1
  fi
  for p in "${tools[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] && update=1
  [ $update -eq 1 ] && as_root apt-get update
  [ ${#missing[@]} -eq 0 ] && return
  note "installing ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive as_root apt-get install -y --no-install-recommends "${missing[@]}"
}

# The Debian version apt would fetch for a source package, read from the .dsc name it prints.
debianVersion() {
  local dsc
  # Run where no source file lies: apt leaves out of the list what it finds already fetched.
  dsc=$(cd "$stamps" && apt-get source --only-source --print-uris "$1" 2>/dev/null |
    awk '$2 ~ /\.dsc$/ && !seen++ { print $2 }')
  [ -n "$dsc" ] || die "no Debian source package $1 (is the deb-src index up to date?)"
  dsc=${dsc%.dsc}
  echo "${dsc#*_}"
}

# Fetches and unpacks one source package with Debian's patches applied; prints the tree's path.
unpack() {
  local pkg=$1 version=$2 tree=$prefix/work/$1
  rm -rf "$tree"
  mkdir -p "$prefix/work"
  (cd "$src" && apt-get source --only-source --download-only "$pkg" >>"$logs/$pkg.log" 2>&1) ||
    die "apt-get source $pkg failed (see $logs/$pkg.log)"
  dpkg-source -x "$src/${pkg}_$version.dsc" "$tree" >>"$logs/$pkg.log" 2>&1 ||
    die "unpacking $pkg failed (see $logs/$pkg.log)"
  echo "$tree"
}

# Once installed, a library needs neither its sources nor its build tree (dpkg-source also leaves
# copies of the tarballs beside the tree).
tidy() {
  rm -rf "$prefix/work"
  (cd "$src" && rm -f "$1"_*)
  rm -rf "$prefix/share/doc" "$prefix/share/man" "$prefix/bin"
}

# CMake runs its configure probes (type sizes, ...) under node. emcmake would hand node a flag
# that today's node refuses, and this emscripten's output takes node's fetch for a browser's and
# cannot load its .wasm with it: either way every probe would fail and read as a wrong answer.
cmakeBuild() {
  local tree=$1 log=$2; shift 2
  emcmake cmake -S "$tree" -B "$tree/wasm-build" -G Ninja \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node);--no-experimental-fetch" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >>"$log" 2>&1
  cmake --build "$tree/wasm-build" -j "$jobs" >>"$log" 2>&1
  cmake --install "$tree/wasm-build" >>"$log" 2>&1
}

# SDL2_ttf, SDL2_image and SDL2_mixer write a pkg-config file only for a shared build; the game
# finds them through pkg-config, so the static ones get theirs here. They name the archive by its
# path: emcc reads -lSDL2_mixer as a request for its own downloading port.
writePkgConfig() {
  local name=$1 version=$2 requires=$3
  cat >"$prefix/lib/pkgconfig/$name.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: $name
Description: $name for WebAssembly, static
Version: ${version%%[+-]*}
Requires: sdl2
Requires.private: $requires
Libs: \${libdir}/lib$name.a
Cflags: -I\${includedir}/SDL2
EOF
}

# --- recipes: one per source package, run inside its unpacked tree; $1 the log, $2 the version --

build_zlib() {
  CFLAGS=-O2 emconfigure ./configure --static --prefix="$prefix" >>"$1" 2>&1
  emmake make -j "$jobs" libz.a >>"$1" 2>&1
  emmake make install >>"$1" 2>&1
}

build_libpng1_6() {
  cmakeBuild . "$1" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DPNG_BUILD_ZLIB=OFF -Dld-version-script=OFF
}

# The game loads PNG and JPEG pictures (state/img_loader); SIMD needs assembly, which wasm lacks.
build_libjpeg_turbo() {
  cmakeBuild . "$1" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF \
    -DWITH_JAVA=OFF
}

# Plain TrueType outlines are all the game's fonts need: no colour or shaped fonts. Its gzip
# reader takes the zlib above; without it FreeType would link in a copy of its own that clashes.
build_freetype() {
  cmakeBuild . "$1" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

# SDL2's browser audio calls two of emscripten's JavaScript helpers that a link leaves out unless
# asked for; its pkg-config file asks, so every program linking SDL2 gets them.
build_libsdl2() {
  cmakeBuild . "$1" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF
  sed -i 's|^Libs: .*|& -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=$autoResumeAudioContext,$dynCall|' \
    "$prefix/lib/pkgconfig/sdl2.pc"
}

build_libsdl2_ttf() {
  cmakeBuild . "$1" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
  writePkgConfig SDL2_ttf "$2" freetype2
}

build_libsdl2_image() {
  local off=(AVIF BMP GIF JXL LBM PCX PNM QOI SVG TGA TIF WEBP XCF XPM XV) opts=() f
  for f in "${off[@]}"; do opts+=("-DSDL2IMAGE_$f=OFF"); done
  cmakeBuild . "$1" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
    -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON "${opts[@]}"
  writePkgConfig SDL2_image "$2" "libpng16 libjpeg"
}

# The game plays only WAV clips it synthesises (engine/sdl/sdl_audio), which SDL2_mixer decodes
# by itself: every external decoder stays out.
build_libsdl2_mixer() {
  local off=(CMD FLAC MOD MIDI OPUS MP3 VORBIS) opts=() f
  for f in "${off[@]}"; do opts+=("-DSDL2MIXER_$f=OFF"); done
  cmakeBuild . "$1" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
    -DSDL2MIXER_WAVE=ON "${opts[@]}"
  writePkgConfig SDL2_mixer "$2" ""
}

# Only libcrypto, for the cipher's AES through EVP: no assembly, threads, sockets, engines or
# protocols, and none of the algorithms the game never calls, which also keeps the build short.
build_openssl() {
  local off=(asm threads sock shared dso engine afalgeng ui-console tests autoload-config
    ssl tls dtls srp psk srtp ct ocsp ts cms cmp comp
    aria bf blake2 camellia cast chacha des dh dsa ec idea md4 mdc2 ocb poly1305 rc2 rc4
    rmd160 scrypt seed siphash siv sm2 sm3 sm4 whirlpool legacy) opts=() f
  for f in "${off[@]}"; do opts+=("no-$f"); done
  # Not through emconfigure: the cross prefix it sets would be put before emcc once more.
  CC=emcc AR=emar RANLIB=emranlib ./Configure linux-generic32 "${opts[@]}" --prefix="$prefix" \
    --libdir=lib -O2 >>"$1" 2>&1
  make -j "$jobs" build_generated >>"$1" 2>&1
  make -j "$jobs" libcrypto.a >>"$1" 2>&1
  mkdir -p "$prefix/include/openssl" "$prefix/lib/pkgconfig"
  cp include/openssl/*.h "$prefix/include/openssl/"
  cp libcrypto.a "$prefix/lib/"
  # OpenSSL's own make target for this file first builds libssl and its tools.
  printf '%s\n' "prefix=$prefix" 'libdir=${prefix}/lib' 'includedir=${prefix}/include' '' \
    'Name: OpenSSL-libcrypto' 'Description: OpenSSL cryptography library, libcrypto only' \
    "Version: ${2%%-*}" 'Libs: -L${libdir} -lcrypto' 'Cflags: -I${includedir}' \
    >"$prefix/lib/pkgconfig/libcrypto.pc"
}

# nlohmann-json is headers only: Debian's own -dev package is used as it is installed.
installJsonHeaders() {
  local version key
  version=$(dpkg-query -W -f='${Version}' nlohmann-json3-dev)
  key="nlohmann-json3-dev $version | $(declare -f installJsonHeaders | sha256sum | cut -c1-16)"
  [ "$(cat "$stamps/nlohmann-json" 2>/dev/null)" = "$key" ] && return
  rm -rf "$prefix/include/nlohmann"
  cp -r /usr/include/nlohmann "$prefix/include/"
  mkdir -p "$prefix/lib/pkgconfig"
  # Debian's own nlohmann_json.pc names /usr/include, which would bring the host's C headers in.
  printf 'Name: nlohmann_json\nDescription: JSON for Modern C++, headers\nVersion: %s\nCflags: -I%s\n' \
    "${version%%-*}" "$prefix/include" >"$prefix/lib/pkgconfig/nlohmann_json.pc"
  echo "$key" >"$stamps/nlohmann-json"
  note "nlohmann-json $version: headers installed"
}

main() {
  prepareApt
  [ "${1:-}" = --prepare ] && return
  mkdir -p "$src" "$stamps" "$logs"

  local emver pkg version recipe key tree start dep
  local -A keys=()
  emver=$(emcc --version | sed -n 1p)  # sed reads it all: emcc fails on a closed pipe
  for pkg in "${libraries[@]}"; do
    version=$(debianVersion "$pkg")
    recipe=build_${pkg//[-.]/_}
    key="$pkg $version | $emver | $(declare -f "$recipe" writePkgConfig cmakeBuild | sha256sum | cut -c1-16)"
    for dep in ${needs[$pkg]:-}; do key+=" | $(echo "${keys[$dep]}" | sha256sum | cut -c1-16)"; done
    keys[$pkg]=$key
    [ "$(cat "$stamps/$pkg" 2>/dev/null)" = "$key" ] && continue
    rm -f "$stamps/$pkg"
    : >"$logs/$pkg.log"
    start=$SECONDS
    note "$pkg $version: building with $jobs jobs"
    tree=$(unpack "$pkg" "$version")
    # In the background so that set -e holds inside the recipe: a failing step stops it there.
    (cd "$tree" && "$recipe" "$logs/$pkg.log" "$version") &
    wait $! || {
      tail -n 30 "$logs/$pkg.log" >&2
      die "$pkg failed (full log: $logs/$pkg.log)"
    }
    tidy "$pkg"
    echo "$key" >"$stamps/$pkg"
    note "$pkg $version: installed in $((SECONDS - start)) s"
  done
  installJsonHeaders
  note "up to date in $prefix"
}

main "$@"
