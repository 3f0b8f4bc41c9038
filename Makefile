# The whole set-up: `make run` fits the embedded default, `make test` runs every test.
JOBS ?= $(shell nproc)

.PHONY: run test deps

deps:
	@bash scripts/install-deps.sh

run: deps
	@cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DFTK_TESTS=OFF >/dev/null
	@cmake --build build/release -j $(JOBS)
	@./build/release/bin/ftk-fit

test: deps
	@cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFTK_SANITIZE=ON >/dev/null
	@cmake --build build/test -j $(JOBS)
	@cd build/test && ctest --output-on-failure -j $(JOBS)
