# Thin wrapper over CMake presets. `make play` builds and starts the game (only the two programs
# and what they need; PORT=N for another port than 24760), `make test` builds and
# runs every test under the sanitizers (the browser build's in chromium too, and every fuzz
# target briefly), `make fuzz` runs the fuzz targets at length (FUZZ_RUNS, FUZZ_SECONDS,
# FUZZ_JOBS: see scripts/fuzz.sh).
JOBS ?= $(shell nproc)
PORT ?= 24760
# Extra options of the client under `make play`, e.g. ARGS="--prefs-dir /tmp/p".
ARGS ?=

.PHONY: deps play-deps play test bench release debug interop fuzz fuzz-build web-deps web clean

deps:
	bash scripts/install-deps.sh

play-deps:
	bash scripts/install-deps.sh play

# The release tree serves both playing (without tests) and the benchmarks (with them), so each
# says which it needs.
release: deps
	cmake --preset release -DTONK_BUILD_TESTS=ON -DTONK_BUILD_BENCH=ON
	cmake --build --preset release -j $(JOBS)

debug: deps
	cmake --preset debug
	cmake --build --preset debug -j $(JOBS)

# The fuzz targets build with clang in their own folder, apart from the presets.
fuzz-build: deps
	cmake -S fuzz -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++
	cmake --build build/fuzz -j $(JOBS)

fuzz: fuzz-build
	bash scripts/fuzz.sh

# The browser build's C and C++ libraries, built for wasm from Debian's source packages into
# build/web-deps (docs/web-build.md); a rerun with nothing changed does nothing.
web-deps:
	JOBS=$(JOBS) bash scripts/web-deps.sh

# tonk-client for the browser: build/web/bin/tonk-client.{html,js,wasm,data} (docs/web-build.md).
web: web-deps
	NODE_PATH=/usr/share/nodejs cmake --preset web
	NODE_PATH=/usr/share/nodejs cmake --build --preset web -j $(JOBS)

# The npm packages the tests use, each folder pinned by its lock file: the socket.io peers and
# the browser tests' driver (playwright-core, which drives Debian's chromium and downloads none).
interop:
	cd tests/interop && npm ci --no-audit --no-fund --loglevel=error
	cd tests/browser && npm ci --no-audit --no-fund --loglevel=error

play: play-deps
	cmake --preset release -DTONK_BUILD_TESTS=OFF -DTONK_BUILD_BENCH=OFF
	cmake --build --preset release -j $(JOBS) --target tonk-server tonk-client
	PORT=$(PORT) bash scripts/play.sh build/release $(ARGS)

# The browser build is built beside the debug build and the native tests, the fuzz targets after
# them; the browser build's tests run in chromium once it is there (scripts/run-tests.sh).
test: deps interop
	JOBS=$(JOBS) bash scripts/run-tests.sh

bench: release
	bash scripts/bench.sh build/release

clean:
	rm -rf build
