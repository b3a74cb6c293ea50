# Thin wrapper over CMake presets. `make play` builds and starts the game, `make test` builds and
# runs every test under the sanitizers (and every fuzz target briefly), `make fuzz` runs the fuzz
# targets at length (FUZZ_RUNS, FUZZ_SECONDS, FUZZ_JOBS: see scripts/fuzz.sh).
JOBS ?= $(shell nproc)

.PHONY: deps play test bench release debug interop fuzz fuzz-build web-deps web clean

deps:
	bash scripts/install-deps.sh

release: deps
	cmake --preset release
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

interop:
	cd tests/interop && npm ci --no-audit --no-fund --loglevel=error

play: release
	bash scripts/play.sh build/release

test: debug interop fuzz-build
	ctest --preset debug -j $(JOBS)
	ctest --test-dir build/fuzz -j $(JOBS) --output-on-failure

bench: release
	bash scripts/bench.sh build/release

clean:
	rm -rf build
