# The whole set-up: `make run` fits every catalogue part's embedded design, `make test` runs
# every test and the README's quick start.
JOBS ?= $(shell nproc)

# The tests of the parallel post-fit checks and of the host's parallel job, built
# with ThreadSanitizer in a folder of their own; a reported race fails them.
TSAN_TESTS := PutSpmdJob|FtkPostCheckParallel

.PHONY: run release test test-ctest tsan deps

deps:
	@bash scripts/install-deps.sh

# The sanitizer build the tests use: `make run` after `make test` builds nothing more,
# and the fits run under the sanitizers too.
TEST_BUILD = cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFTK_SANITIZE=ON >/dev/null

# Fits the embedded design of every part of the catalogue (each family's default part
# and any further part) with the sanitizer build; fails when one fit fails. Each part's
# fit runs in a project folder of its own, out/<part>, which keeps its memory files,
# database folder and dumps. An engineering sample runs its embedded x4 memory interface
# only with x4 groups allowed.
run: deps
	@$(TEST_BUILD)
	@cmake --build build/test -j $(JOBS) --target ftk ftk-fit
	@set -e; for part in $$(./build/test/bin/ftk-fit --list-parts); do \
		extra=; case $$part in *M-ES) extra="--set enable_x4_groups_for_all_torvik_devices=on";; esac; \
		echo "== $$part"; ./build/test/bin/ftk-fit --device $$part --trace --project-dir out/$$part $$extra; done

# The optimised driver and library, for fitting larger designs than the catalogue's.
release: deps
	@cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DFTK_TESTS=OFF >/dev/null
	@cmake --build build/release -j $(JOBS)

# As CI runs them: each test binary whole, as one process (the longest in gtest shards),
# and on its own each test that needs a fresh process (the list is in
# tests/support/ftk_test_main.cpp), all side by side in one queue, the longest first.
# Ends with "N passed, N failed". Then runs README.md's quick-start commands as written.
test: deps
	@$(TEST_BUILD)
	@cmake --build build/test -j $(JOBS)
	@bash scripts/run-test-binaries.sh build/test/bin $(JOBS)
	@bash scripts/check-quick-start.sh

# Every test in its own process through CTest: slower, for isolating a fault.
test-ctest: deps
	@$(TEST_BUILD)
	@cmake --build build/test -j $(JOBS)
	@cd build/test && ctest --output-on-failure -j $(JOBS)

tsan: deps
	@cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFTK_TSAN=ON >/dev/null
	@cmake --build build/tsan -j $(JOBS) --target test_host_put test_expert
	@cd build/tsan && TSAN_OPTIONS="halt_on_error=1 $(TSAN_OPTIONS)" ctest --output-on-failure -j $(JOBS) -R '$(TSAN_TESTS)'
