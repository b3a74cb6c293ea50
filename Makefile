# Thin wrapper over CMake presets. `make play` builds and starts the game, `make test` builds and
# runs every test under the sanitizers.
JOBS ?= $(shell nproc)

.PHONY: deps play test bench release debug interop clean

deps:
	bash scripts/install-deps.sh

release: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

debug: deps
	cmake --preset debug
	cmake --build --preset debug -j $(JOBS)

interop:
	cd tests/interop && npm ci --no-audit --no-fund --loglevel=error

play: release
	bash scripts/play.sh build/release

test: debug interop
	ctest --preset debug -j $(JOBS)

bench: release
	bash scripts/bench.sh build/release

clean:
	rm -rf build
